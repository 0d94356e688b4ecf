/*
 * Walks a shared timetable filter through a list of students and puts it back afterwards. A scope
 * taken from the login decides which StudentIDs the query returns; ForEachStudentSchedule then
 * points the filter at one ID after another and calls the caller's step, while a guard object
 * restores the filter on return or exception. File names are worked out separately from a list of
 * IDs, keeping its order.
 */
#include "core/reports/studentloop.h"

#include "core/common/progress.h"
#include "core/datastore/database.h"
#include "core/scheduling/schedule.h"
#include "core/security/secure.h"

#include <QSet>

namespace qv {

StudentScope StudentScope::current() {
    StudentScope scope;
    scope.onlyOwn = IsOrdinaryUser();
    if (scope.onlyOwn) scope.ownStudentId = CurrentLoginID();
    return scope;
}

QStringList LoopStudents(TDatabase& db, const StudentScope& scope) {
    const QVariantList ids =
        scope.onlyOwn ? db.column(QStringLiteral("SELECT StudentID FROM Students WHERE StudentID = ?"),
                                  {scope.ownStudentId})
                      : db.column(QStringLiteral("SELECT StudentID FROM Students ORDER BY StudentID"));
    QStringList out;
    for (const QVariant& id : ids)
        out << id.toString();
    return out;
}

namespace {

// Puts the filter's key selection back however the loop ends.
class FilterKeeper {
public:
    // Copies both filter values before the loop changes them, but keeps only a reference to the
    // rebuild callback, which must therefore outlive this object.
    FilterKeeper(TSchedule& filter, const std::function<void()>& rebuild)
        : m_filter(filter), m_rebuild(rebuild), m_filterText(filter.Filter), m_student(filter.StudentFilter) {
    }
    ~FilterKeeper() {
        m_filter.Filter = m_filterText;
        m_filter.StudentFilter = m_student;
        if (!m_rebuild) return;
        try {
            m_rebuild();
        } catch (...) {
            // Already unwinding or finished: the timetable shows the restored filter next time.
        }
    }
    FilterKeeper(const FilterKeeper&) = delete;
    FilterKeeper& operator=(const FilterKeeper&) = delete;

private:
    TSchedule& m_filter;
    const std::function<void()>& m_rebuild;
    QString m_filterText;
    QString m_student;
};

} // namespace

int ForEachStudentSchedule(TSchedule& filter, const QStringList& students, Progress* progress,
                           const std::function<void(const QString& student)>& step,
                           const std::function<void()>& rebuild) {
    FilterKeeper keeper(filter, rebuild);
    if (progress) progress->setRange(0, int(students.size()));
    int done = 0;
    for (const QString& id : students) {
        if (progress) {
            progress->setValue(done);
            progress->setText(id);
            progress->pump();
            // Cancelling is checked before the filter moves on, so the count covers finished steps
            // alone and leaves out the student just shown in the progress text.
            if (progress->cancelled()) break;
        }
        filter.Filter = TSchedule::StudentExpression(id);
        filter.StudentFilter = id;
        step(id);
        ++done;
    }
    if (progress) progress->setValue(done);
    return done;
}

QStringList StudentFileNames(const QStringList& students, const QString& suffix) {
    QStringList names;
    QSet<QString> taken;
    for (QString name : students) {
        for (QChar& c : name)
            if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
        if (name.isEmpty()) name = QStringLiteral("_");
        QString unique = name;
        // "A/1" and "a:1" become "A_1" and "a_1"; the lower-case form of the second is already
        // taken, so it ends as "a_1~2".
        for (int n = 2; taken.contains(unique.toLower()); ++n)
            unique = name + QLatin1Char('~') + QString::number(n);
        taken.insert(unique.toLower());
        names << unique + suffix;
    }
    return names;
}

} // namespace qv
