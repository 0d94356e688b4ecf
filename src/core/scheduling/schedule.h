#pragma once

// TSchedule, the timetable's current filter: one key selection (class, room, student or group,
// instructor, or a typed SQL condition), a term-or-date restriction, and the expression made
// from them. It lives in the user INI (section "Defaults") so that every user keeps their own.
//
//   qv::TSchedule& s = qv::schedule();              // the run's filter, owned by TConfig
//   QString where = qv::JoinConditions(s.Filter, s.TermDateCondition());
//   statusPanel->setText(s.Description());

#include <QString>

namespace qv {

class TConfig;

// 'value' with every single quote inside doubled: a text literal for a condition that is kept
// as text (the filter expression, conditions handed between windows).
QString QuotedSql(const QString& value);

class TSchedule {
public:
    // Bound to a settings file; an empty path binds to none (Load gives the defaults, Save
    // writes nothing).
    explicit TSchedule(const QString& iniPath = {});
    // Writes the filter back (Save); a write failure is shown, never thrown.
    ~TSchedule();
    TSchedule(const TSchedule&) = delete;
    TSchedule& operator=(const TSchedule&) = delete;

    QString iniPath() const { return m_iniPath; }

    // Reads the nine keys of "Defaults"; a stored Filter has its first "LoginID" (as written by
    // older versions) replaced by "StudentID". A missing DateFilter is today.
    // Throws IniError when the file cannot be read.
    void Load();
    // Writes the nine keys whatever they hold. Throws IniError.
    void Save() const;

    // The selection: a condition on Classes columns (or StudentClasses ones for a student).
    QString Filter;
    QString TermFilter;
    QString DateFilter; // "yyyy-MM-dd"
    QString RoomFilter;
    QString ClassFilter;
    QString StudentFilter; // a student key, or a group key in Groups scheduling
    QString InstructorFilter;
    QString SQLFilter;
    int DateFilterType = 0; // 0 by term, 1 by date

    // The term or date restriction as a condition (with a leading blank), or "" for none.
    QString TermDateCondition() const;
    // "Student: x ", "Room: x ", "Class: x ", "Instructor: x " or "SQL: x " for the first key
    // field set, in that order; "" when none is.
    QString Description() const;

    // The expression forms the program writes.
    static QString ClassExpression(const QString& cls);
    static QString RoomExpression(const QString& room);
    static QString StudentExpression(const QString& student);
    static QString InstructorExpression(const QString& instructor);
    // The first non-empty of class, room, student, instructor (their forms) and sql (as typed);
    // "" when all are empty.
    static QString BuildExpression(const QString& cls, const QString& room, const QString& student,
                                   const QString& instructor, const QString& sql);

private:
    QString m_iniPath;
};

// The run's filter (TConfig::Schedule of the installed configuration). Throws std::logic_error
// when no configuration or no filter is installed.
TSchedule& schedule();
bool hasSchedule();
// Makes config.Schedule on config.UserIniPath and loads it (a read failure is shown and the
// filter keeps its defaults). Fits ConfigHooks::LoadSchedule.
void LoadSchedule(TConfig& config);

} // namespace qv
