#pragma once

// TSchedule, the timetable's current filter: one key selection (class, room, student or group,
// instructor, or a typed SQL condition), a term-or-date restriction, and the expression made
// from them. It lives in the user INI (section "Defaults") so that every user keeps their own.
//
//   qv::TSchedule& s = qv::schedule();              // the run's filter, owned by TConfig
//   QString where = qv::JoinConditions(s.Filter, s.TermDateCondition());
//   statusPanel->setText(s.Description());

#include <QString>
#include <QVariantList>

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
    // Load found no stored filter: this user's first run, whose timetable starts on the
    // current term (CurrentTerm) rather than on every class of every term.
    bool NeverStored = false;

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

// A filter text read back as one of the forms the program writes: the filter's own forms
// ("Class = 'x'", "Room = 'x'", "StudentID = 'x'", "Instructor = 'x'") and the forms of the
// report and class-list timetables ("Name='x'", "Group='x'", "WHERE StudentID='x'"). The whole
// text must be the form (blanks around "=" and the case of the words do not matter); anything
// else, such as a typed condition that mentions a student, is a condition.
struct FilterForm {
    enum class Kind { Condition, Class, Room, Student, StudentName, Instructor };
    Kind kind = Kind::Condition;
    QString value; // the quoted value, doubled quotes made single
};
FilterForm ParseFilterForm(const QString& filter);

// What the timetable shows a class for: the form of `Filter`, a student's classes for any of
// the student forms; Condition for a typed condition or no filter.
FilterForm ShownSelection(const TSchedule& schedule);

// The WHERE condition of a view on the Classes table: the filter as one parenthesised unit
// joined to the term-or-date condition. Every view and the filter dialog's check use it, so a
// condition reads the same everywhere. Throws EngineError (SqlError) when the filter cannot
// stand as one unit (see ConditionUnitProblem).
QString FilterWhere(const QString& filter, const QString& termDateCondition);

// What a selection of classes reads for the current user (CurrentRights). An administrator, and
// the class, room and instructor forms of the filter, read the Classes table. An ordinary user's
// typed condition is never run alone: it reads his own
// classes (his StudentClasses rows joined to Classes, under the name Classes, with their columns
// and StudentID) and may name only those columns (RestrictedConditionProblem). Throws
// EngineError (SqlError) for a condition an ordinary user may not run.
struct ClassSource {
    QString from; // what follows FROM
    QVariantList binds;
};
ClassSource ClassesForCondition(const QString& condition);
// For an ordinary user the student form of the filter shows only his own rows or a group's:
// " AND (<column> = ? OR <column> IN (SELECT Group FROM Groups))" with his login ID added to
// binds; "" for an administrator.
QString PersonalKeyGuard(const QString& column, QVariantList& binds);

// The run's filter (TConfig::Schedule of the installed configuration). Throws std::logic_error
// when no configuration or no filter is installed.
TSchedule& schedule();
bool hasSchedule();
// Makes config.Schedule on config.UserIniPath and loads it (a read failure is shown and the
// filter keeps its defaults). Fits ConfigHooks::LoadSchedule.
void LoadSchedule(TConfig& config);

} // namespace qv
