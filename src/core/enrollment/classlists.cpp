/*
 * Works out which classes and class types a student or group can be offered, and can tell why a
 * class was refused. Each list function first reads the tables it needs into sets and hashes, then
 * tests its candidates against them in memory instead of querying per class and rule. StudentRules
 * carries the student's side of the grade and prerequisite rules for one call, and the class type
 * rows carry the other side. Nothing is written or reserved here, so a seat offered may be gone by
 * the time of the save, which checks capacity and clashes itself.
 */
#include "core/enrollment/classlists.h"

#include "core/enrollment/availability.h"
#include "core/enrollment/enrollclasses.h"
#include "core/enrollment/enrollment.h"

#include "core/datastore/datamodule.h"
#include "core/datastore/query.h"
#include "core/datastore/sqldialect.h"
#include "core/scheduling/classclash.h"
#include "core/scheduling/schedule.h"
#include "core/config/translate.h"
#include "core/security/secure.h"

#include <QSet>

namespace qv {
namespace {

// What a class type asks of a student. An empty grade or an empty list asks for nothing.
struct ClassTypeRow {
    QString preReqs;
    QString grade;
};

// NULL and empty values are dropped, so an empty key is not a member of a set built here. A class
// without a key therefore does not count as stored for the student.
QSet<QString> textSet(TDM& dm, const QString& sql, const QVariantList& binds) {
    QSet<QString> set;
    for (const QVariant& v : dm.DB.column(sql, binds))
        if (!v.isNull() && !v.toString().isEmpty()) set.insert(v.toString());
    return set;
}

// The rules that depend on the student only, read once per list.
class StudentRules {
public:
    StudentRules(TDM& dm, const QString& student) : m_student(student) {
        // With no student nothing is read. gradeMatches and classTypePreReqsMet test for the empty
        // student themselves and let it pass.
        if (student.isEmpty()) return;
        // The grade comes from Groups for any SchedulingType other than 0, whereas the exemption
        // in classTypePreReqsMet applies to type 1.
        const QString sql = ListsGroups() ? QStringLiteral("SELECT Grade FROM \"Groups\" WHERE \"Group\" = ?")
                                          : QStringLiteral("SELECT Grade FROM Students WHERE StudentID = ?");
        TQuery q(dm.DB, sql);
        q.addBindValue(student);
        q.open();
        m_exists = q.first();
        if (m_exists) m_grade = q.text(QStringLiteral("Grade"));
        m_preReqs =
            textSet(dm, QStringLiteral("SELECT Class FROM StudentPreReqs WHERE StudentID = ?"), {student});
    }

    // GradeMatches
    bool gradeMatches(const QString& grade) const {
        // The grades are compared as text, so "9" does not match "09". A class type without a
        // grade accepts everyone, even a student with no record.
        return m_student.isEmpty() || grade.isEmpty() || (m_exists && m_grade == grade);
    }
    // PreReqsMet
    bool preReqsMet(const QString& preReqs) const { return missingPreReqs(preReqs).isEmpty(); }
    // Keeps the order of the list, so one pass serves both the test and the refusal text: for
    // "A,B" with A already held, the result is B, and an empty result means the rule is met.
    QStringList missingPreReqs(const QString& preReqs) const {
        QStringList missing;
        for (const QString& entry : SplitPreReqs(preReqs))
            if (!m_preReqs.contains(entry)) missing << entry;
        return missing;
    }
    // The student's (or group's) grade; "" when he has none or does not exist.
    QString grade() const { return m_grade; }
    // ClassPreReqsMet for a class type
    bool classTypePreReqsMet(const QHash<QString, ClassTypeRow>& types, const QString& classType) const {
        // These exemptions come before the lookup, and a class type missing from the hash also
        // passes, as in ClassPreReqsMet.
        if (GroupScheduling() || m_student.isEmpty()) return true;
        const auto it = types.constFind(classType);
        return it == types.constEnd() || preReqsMet(it->preReqs);
    }

private:
    QString m_student;
    bool m_exists = false;
    QString m_grade;
    QSet<QString> m_preReqs;
};

// The hash does not keep the order of the query, so a caller that has to list the types in key
// order passes `order` to receive the keys as they are read.
QHash<QString, ClassTypeRow> loadClassTypes(TDM& dm, QStringList* order = nullptr) {
    TQuery q(dm.DB, QStringLiteral("SELECT ClassType, PreReqs, Grade FROM ClassTypes ORDER BY ClassType"));
    q.open();
    QHash<QString, ClassTypeRow> types;
    for (bool ok = q.first(); ok; ok = q.next()) {
        const QString key = q.text(QStringLiteral("ClassType"));
        if (order) *order << key;
        types.insert(key, {q.text(QStringLiteral("PreReqs")), q.text(QStringLiteral("Grade"))});
    }
    return types;
}

// An unknown class type gives "", which gradeMatches accepts, so a class whose type has no row is
// open to every grade.
QString gradeOf(const QHash<QString, ClassTypeRow>& types, const QString& classType) {
    const auto it = types.constFind(classType);
    return it == types.constEnd() ? QString() : it->grade;
}

} // namespace

QStringList AvailableClasses(TDM& dm, const QString& student, const QStringList& enrolled, bool override,
                             QList<RefusedClass>* refused) {
    const QString condition = hasSchedule() ? schedule().TermDateCondition().trimmed() : QString();

    const QList<EnrollClass> classes = LoadEnrollClasses(dm);
    // `inLeft` is the list as edited and `stored` is what the database holds; the two differ until
    // the save. With A and B stored and B moved out, `inLeft` has A alone, and B is offered again.
    const QSet<QString> inLeft(enrolled.cbegin(), enrolled.cend());
    const QSet<QString> stored =
        textSet(dm, QStringLiteral("SELECT Class FROM StudentClasses WHERE StudentID = ?"), {student});

    QStringList list;
    if (GroupScheduling()) {
        // A group is only ever offered what it already has.
        for (const EnrollClass& c : classes)
            if (!inLeft.contains(c.slot.key) && stored.contains(c.slot.key)) list << c.slot.key;
        // Returning here leaves `refused` untouched and skips the reads that only the student
        // rules need.
        return list;
    }

    const QHash<QString, int> counts = EnrolledCounts(dm);
    const QHash<QString, ClassTypeRow> types = loadClassTypes(dm);
    const StudentRules rules(dm, student);
    const bool admin = !IsOrdinaryUser();
    const AvailabilityIndex availability = AvailabilityIndex::loadEntity(dm.DB, student, EntityStudent);
    QSet<QString> inTerm;
    // The condition is an SQL fragment from the schedule's filter. When it is empty, `inTerm`
    // stays empty too, so the loop must test the condition before it consults the set.
    if (!condition.isEmpty())
        inTerm = textSet(dm, QStringLiteral("SELECT Class FROM Classes WHERE ") + condition, {});
    // These pointers, like those in `byKey`, point into `classes`, which must not change or go
    // away before the loop below ends. Enrolled keys without a class row are skipped, as there is
    // nothing to clash with.
    QList<const ClassSlot*> left;
    const auto byKey = IndexByKey(classes);
    for (const QString& key : enrolled)
        if (const EnrollClass* c = byKey.value(key)) left << &c->slot;

    const auto refuse = [refused](const QString& key, const QString& reason) {
        if (refused) refused->append({key, reason});
    };
    // The tests run in a fixed order and the first one that fails moves on to the next class, so a
    // class gets at most one reason. Reordering them changes which reason is shown.
    for (const EnrollClass& c : classes) {
        const QString& key = c.slot.key;
        if (inLeft.contains(key)) continue;
        // A class the student still holds goes back without further tests. The student's own row
        // is part of `counts`, so a class with 30 of 30 seats taken would otherwise look full to
        // someone who has one of the 30.
        if (stored.contains(key)) {
            list << key;
            continue;
        }
        // Classes the student is never offered here: not his to see, or not in the term shown.
        if (!admin && c.security == QLatin1String("A")) continue;
        // A class without a key passes when any class meets the condition.
        if (!condition.isEmpty() && !(key.isEmpty() ? !inTerm.isEmpty() : inTerm.contains(key))) continue;

        // A class without rows is missing from `counts` and gives 0. With a capacity of 30, 29
        // taken passes and 30 is refused; a capacity of 0 is refused at once.
        const int taken = counts.value(key);
        if (taken >= c.capacity) {
            refuse(key, TranslateText(QStringLiteral("Full:")) + u' ' +
                            TranslateText(QStringLiteral("%1 of %2 seats taken")).arg(taken).arg(c.capacity));
            continue;
        }
        const QString grade = gradeOf(types, c.slot.classType);
        // The student's own grade is added in brackets when there is one, so the reason shows both
        // sides of the comparison.
        if (!rules.gradeMatches(grade)) {
            refuse(key, TranslateText(QStringLiteral("For grade")) + u' ' + grade +
                            (rules.grade().isEmpty() ? QString()
                                                     : QStringLiteral(" (") + TranslateText(QStringLiteral("grade")) +
                                                           u' ' + rules.grade() + u')'));
            continue;
        }
        // Clashes are sought in the list as edited, not in the stored rows, so moving a class out
        // frees its time at once. The reason names the first clash in the order of `enrolled`.
        const auto clash = std::find_if(left.cbegin(), left.cend(),
                                        [&](const ClassSlot* e) { return ClassesClash(*e, c.slot); });
        if (clash != left.cend()) {
            refuse(key, TranslateText(QStringLiteral("Clashes with")) + u' ' + (*clash)->key);
            continue;
        }
        // `override` waives this rule alone; capacity, grade, clashes and availability still hold.
        if (!override && !rules.classTypePreReqsMet(types, c.slot.classType)) {
            refuse(key, TranslateText(QStringLiteral("Prerequisites not met:")) + u' ' +
                            rules.missingPreReqs(types.value(c.slot.classType).preReqs).join(QStringLiteral(", ")));
            continue;
        }
        if (!availability.isAvailable(student, EntityStudent, c.slot)) {
            refuse(key, TranslateText(QStringLiteral("Not available at this time")));
            continue;
        }
        list << key;
    }
    return list;
}

// Takes the types in key order from `order` and tests each against sets read beforehand, without
// looking at seats, times or the term filter.
QStringList AvailableClassTypes(TDM& dm, const QString& student, const QStringList& desired, bool override) {
    QStringList order;
    const QHash<QString, ClassTypeRow> types = loadClassTypes(dm, &order);
    const QSet<QString> inLeft(desired.cbegin(), desired.cend());
    const StudentRules rules(dm, student);
    const QSet<QString> taken =
        textSet(dm,
                QStringLiteral("SELECT DISTINCT c.ClassType FROM StudentClasses sc "
                               "JOIN Classes c ON c.Class = sc.Class WHERE sc.StudentID = ?"),
                {student});
    const QSet<QString> withClasses =
        textSet(dm, QStringLiteral("SELECT DISTINCT ClassType FROM Classes"), {});

    QStringList list;
    for (const QString& type : std::as_const(order)) {
        if (inLeft.contains(type)) continue;
        const ClassTypeRow row = types.value(type);
        // Calls preReqsMet directly, without the exemptions of classTypePreReqsMet. For an empty
        // student the set of met prerequisites is empty, so a type that has prerequisites needs
        // `override` to be listed.
        if (!override && !rules.preReqsMet(row.preReqs)) continue;
        if (taken.contains(type)) continue;
        if (!rules.gradeMatches(row.grade)) continue;
        if (!withClasses.contains(type)) continue;
        list << type;
    }
    return list;
}

// Applies the two class type rules first and returns before the larger reads if either fails, then
// tests seats, clashes and availability class by class.
QString CandidateClasses(TDM& dm, const QString& classType, const QString& student, bool override) {
    if (GroupScheduling()) return {};
    const QHash<QString, ClassTypeRow> types = loadClassTypes(dm);
    const StudentRules rules(dm, student);
    // Both rules depend on the class type only, so they hold for every class of it or none.
    if (!rules.gradeMatches(gradeOf(types, classType))) return {};
    if (!override && !rules.classTypePreReqsMet(types, classType)) return {};

    // The rows share one ClassType, so the dialect's row id decides their order.
    const QList<EnrollClass> classes =
        LoadEnrollClasses(dm, QStringLiteral("ClassType = ?"), {classType},
                          QStringLiteral("ClassType, ") + dm.DB.dialect().rowId());
    // There is no edited list here, so clashes are tested against the classes stored for the
    // student.
    const std::vector<ClassSlot> own = LoadStudentClassSlots(dm, student);
    QHash<QString, int> counts;
    {
        // The join limits the counts to classes of this type. A class nobody has taken gets no
        // row, and value() below then gives 0.
        TQuery q(dm.DB, QStringLiteral("SELECT sc.Class, COUNT(*) AS N FROM StudentClasses sc "
                                       "JOIN Classes c ON c.Class = sc.Class WHERE c.ClassType = ? "
                                       "GROUP BY sc.Class"));
        q.addBindValue(classType);
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            counts.insert(q.text(QStringLiteral("Class")), int(q.intValue(QStringLiteral("N"))));
    }
    const bool admin = !IsOrdinaryUser();
    const AvailabilityIndex availability = AvailabilityIndex::loadEntity(dm.DB, student, EntityStudent);

    QStringList kept;
    for (const EnrollClass& c : classes) {
        if (!admin && c.security == QLatin1String("A")) continue;
        if (StudentHasClash(own, c.slot)) continue; // also a class the student already has
        if (counts.value(c.slot.key) >= c.capacity) continue;
        if (!availability.isAvailable(student, EntityStudent, c.slot)) continue;
        kept << c.slot.key;
    }
    // Keys are joined without escaping, so a key must not contain a tab. Joining an empty list
    // gives "", the same result as the early returns.
    return kept.join(QLatin1Char('\t'));
}

} // namespace qv
