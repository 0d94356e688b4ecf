/*
 * Answers single enrollment questions, such as whether a class is full or a prerequisite is met,
 * with a fresh query per call. The scheduling type from the configuration decides whether a
 * student argument is looked up as a student or as a group. The list builders and the save check
 * repeat several of these rules over data read in bulk, so a change to a rule here must be made
 * there as well.
 */
#include "core/enrollment/enrollment.h"

#include "core/enrollment/enrollhooks.h"

#include "core/common/strings.h"
#include "core/config/config.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/query.h"
#include "core/security/secure.h"

namespace qv {
namespace {

// First column of the first row as text ("" for NULL); `found` tells whether a row came back.
QString lookupText(TDM& dm, const QString& sql, const QVariantList& binds, bool* found) {
    TQuery q(dm.DB, sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    q.open();
    *found = q.first();
    return *found && !q.value(0).isNull() ? q.value(0).toString() : QString();
}

} // namespace

// One instance serves the whole program and is returned by reference, so a hook set through it is
// seen by later callers.
EnrollmentHooks& EnrollmentHooks::get() {
    static EnrollmentHooks hooks;
    return hooks;
}

// Type 0 makes both this and ListsGroups false, type 1 makes both true, and any other value makes
// ListsGroups alone true. Without a configuration both are false.
bool GroupScheduling() {
    return hasConfig() && config().SchedulingType == 1;
}

bool ListsGroups() {
    return hasConfig() && config().SchedulingType != 0;
}

bool TentativeEnrollment() {
    return IsOrdinaryUser() && config().TentativeUserScheduling;
}

int EnrolledCount(TDM& dm, const QString& cls) {
    return dm.DB.scalar(QStringLiteral("SELECT COUNT(*) FROM StudentClasses WHERE Class = ?"), {cls}).toInt();
}

// A class without rows is absent from the result, so callers read it with value(), which gives 0.
QHash<QString, int> EnrolledCounts(TDM& dm) {
    TQuery q(dm.DB, QStringLiteral("SELECT Class, COUNT(*) AS N FROM StudentClasses GROUP BY Class"));
    q.open();
    QHash<QString, int> counts;
    counts.reserve(q.recordCount());
    for (bool ok = q.first(); ok; ok = q.next())
        counts.insert(q.text(QStringLiteral("Class")), int(q.intValue(QStringLiteral("N"))));
    return counts;
}

bool IsClassFull(TDM& dm, const QString& cls) {
    // With groups the capacity plays no part: a single row takes the class, even if it has 30
    // seats. An invalid value from scalar() means that no row came back, a test the other
    // existence checks here share.
    if (GroupScheduling())
        return dm.DB.scalar(QStringLiteral("SELECT 1 FROM StudentClasses WHERE Class = ? LIMIT 1"), {cls})
            .isValid();
    bool found = false;
    // A NULL capacity is read as "" and converts to 0, so such a class counts as full even with
    // nobody in it.
    const qlonglong capacity =
        lookupText(dm, QStringLiteral("SELECT Capacity FROM Classes WHERE Class = ?"), {cls}, &found)
            .toLongLong();
    return !found || EnrolledCount(dm, cls) >= capacity;
}

bool IsStudentInClass(TDM& dm, const QString& student, const QString& cls) {
    return dm.DB
        .scalar(QStringLiteral("SELECT 1 FROM StudentClasses WHERE StudentID = ? AND Class = ?"),
                {student, cls})
        .isValid();
}

bool HasClassOfType(TDM& dm, const QString& student, const QString& classType) {
    return dm.DB
        .scalar(QStringLiteral("SELECT 1 FROM StudentClasses sc JOIN Classes c ON c.Class = sc.Class "
                               "WHERE sc.StudentID = ? AND c.ClassType = ? LIMIT 1"),
                {student, classType})
        .isValid();
}

// A NULL grade in the record is read as "", which cannot equal the non-empty grade asked for, so
// it fails just as a missing record does.
bool GradeMatches(TDM& dm, const QString& student, const QString& grade) {
    if (student.isEmpty() || grade.isEmpty()) return true;
    const QString sql = ListsGroups() ? QStringLiteral("SELECT Grade FROM \"Groups\" WHERE \"Group\" = ?")
                                      : QStringLiteral("SELECT Grade FROM Students WHERE StudentID = ?");
    bool found = false;
    const QString stored = lookupText(dm, sql, {student}, &found);
    return found && stored == grade;
}

// PreReqsMet and the list builders both split through here, so they agree on what the entries are.
QStringList SplitPreReqs(const QString& preReqs) {
    QStringList entries;
    ParseCsvLine(preReqs, entries);
    return entries;
}

// Runs one query per entry and stops at the first that is missing.
bool PreReqsMet(TDM& dm, const QString& student, const QString& preReqs) {
    for (const QString& entry : SplitPreReqs(preReqs)) {
        const bool found =
            dm.DB
                .scalar(QStringLiteral("SELECT 1 FROM StudentPreReqs WHERE StudentID = ? AND Class = ?"),
                        {student, entry})
                .isValid();
        if (!found) return false;
    }
    return true;
}

// Takes up to two steps: a class is first turned into its class type, then the PreReqs of that
// type are checked. With `isType` the first step is skipped and the argument is used as the type.
bool ClassPreReqsMet(TDM& dm, const QString& student, const QString& classOrType, bool isType) {
    if (GroupScheduling() || student.isEmpty()) return true;
    bool found = false;
    QString classType = classOrType;
    if (!isType) {
        classType = lookupText(dm, QStringLiteral("SELECT ClassType FROM Classes WHERE Class = ?"),
                               {classOrType}, &found);
        if (!found) return true;
    }
    // `found` is set anew by this lookup, so the return below speaks of the class type and no
    // longer of the class.
    const QString preReqs = lookupText(
        dm, QStringLiteral("SELECT PreReqs FROM ClassTypes WHERE ClassType = ?"), {classType}, &found);
    return !found || PreReqsMet(dm, student, preReqs);
}

bool ClassTypeHasClasses(TDM& dm, const QString& classType) {
    return dm.DB.scalar(QStringLiteral("SELECT 1 FROM Classes WHERE ClassType = ? LIMIT 1"), {classType})
        .isValid();
}

QStringList StudentClassList(TDM& dm, const QString& student) {
    QStringList list;
    for (const QVariant& v :
         dm.DB.column(QStringLiteral("SELECT Class FROM StudentClasses WHERE StudentID = ? "
                                     "AND Class IS NOT NULL AND Class <> '' ORDER BY Class"),
                      {student}))
        list << v.toString();
    return list;
}

} // namespace qv
