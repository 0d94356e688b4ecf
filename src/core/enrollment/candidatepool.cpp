/*
 * Answers which classes of a type a student may take, and why there are none, from indexes that
 * load() builds out of the database. The class vector is filled first and the maps over it after;
 * m_byKey and m_byType hold positions in that vector and m_own holds pointers into it, so it must
 * not grow or be reordered afterwards. candidates() and noCandidatesReason() apply the same type
 * rules and share classRefusal(). noteEnrolled() changes m_counts and m_own, and later answers
 * take that into account.
 */
#include "core/enrollment/candidatepool.h"

#include "core/enrollment/enrollment.h"

#include "core/datastore/datamodule.h"
#include "core/datastore/query.h"
#include "core/datastore/sqldialect.h"
#include "core/scheduling/clashrules.h"
#include "core/security/secure.h"

#include <algorithm>

namespace qv {

CandidatePool CandidatePool::load(TDM& dm) {
    CandidatePool pool;
    pool.m_admin = !IsOrdinaryUser();
    pool.m_groupScheduling = GroupScheduling();
    pool.m_classes = std::make_unique<std::vector<EnrollClass>>();
    {
        // The order CandidateClasses walks a class type's classes in.
        const QList<EnrollClass> classes =
            LoadEnrollClasses(dm, {}, {}, QStringLiteral("ClassType, ") + dm.DB.dialect().rowId());
        pool.m_classes->assign(classes.cbegin(), classes.cend());
    }
    for (int i = 0; i < int(pool.m_classes->size()); ++i) {
        const ClassSlot& s = (*pool.m_classes)[size_t(i)].slot;
        pool.m_byType[s.classType].push_back(i);
        // With a repeated key the first class in load order answers lookups by key, while m_byType
        // still offers them all.
        if (!pool.m_byKey.contains(s.key)) pool.m_byKey.insert(s.key, i);
    }
    {
        TQuery q(dm.DB, QStringLiteral("SELECT ClassType, PreReqs, Grade FROM ClassTypes"));
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            pool.m_types.insert(
                q.text(QStringLiteral("ClassType")),
                {SplitPreReqs(q.text(QStringLiteral("PreReqs"))), q.text(QStringLiteral("Grade"))});
    }
    {
        TQuery q(dm.DB, ListsGroups() ? QStringLiteral("SELECT \"Group\" AS ID, Grade FROM \"Groups\"")
                                      : QStringLiteral("SELECT StudentID AS ID, Grade FROM Students"));
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            pool.m_people.insert(q.text(QStringLiteral("ID")), {q.text(QStringLiteral("Grade")), {}});
    }
    {
        TQuery q(dm.DB, QStringLiteral("SELECT StudentID, Class FROM StudentPreReqs"));
        q.open();
        for (bool ok = q.first(); ok; ok = q.next()) {
            const QString type = q.text(QStringLiteral("Class"));
            // Needs m_people to be filled already; rows for an ID that was not read there are
            // dropped.
            const auto it = pool.m_people.find(q.text(QStringLiteral("StudentID")));
            if (!type.isEmpty() && it != pool.m_people.end()) it->completed.insert(type);
        }
    }
    {
        TQuery q(dm.DB,
                 QStringLiteral("SELECT StudentID, Class FROM StudentClasses ORDER BY StudentID, Class"));
        q.open();
        for (bool ok = q.first(); ok; ok = q.next()) {
            const QString cls = q.text(QStringLiteral("Class"));
            // A row takes a place even when its class is not among the loaded ones, but only
            // classes that slot() finds enter m_own and can clash.
            ++pool.m_counts[cls];
            if (const ClassSlot* s = pool.slot(cls))
                pool.m_own[q.text(QStringLiteral("StudentID"))].push_back(s);
        }
    }
    pool.m_availability = AvailabilityIndex::load(dm.DB);
    return pool;
}

bool CandidatePool::hasClassType(const QString& classType) const {
    return m_types.contains(classType) || m_byType.contains(classType);
}

const ClassSlot* CandidatePool::slot(const QString& cls) const {
    const auto it = m_byKey.constFind(cls);
    return it == m_byKey.constEnd() ? nullptr : &(*m_classes)[size_t(*it)].slot;
}

qlonglong CandidatePool::capacity(const QString& cls) const {
    const auto it = m_byKey.constFind(cls);
    return it == m_byKey.constEnd() ? 0 : (*m_classes)[size_t(*it)].capacity;
}

const std::vector<const ClassSlot*>& CandidatePool::studentClasses(const QString& student) const {
    // Shared empty list for a student without classes. Otherwise the reference points into m_own,
    // so do not hold it across noteEnrolled(), which may move or extend the vector.
    static const std::vector<const ClassSlot*> none;
    const auto it = m_own.constFind(student);
    return it == m_own.constEnd() ? none : *it;
}

bool CandidatePool::gradeMatches(const QString& student, const QString& grade) const {
    // An empty student or a type without a grade passes. A student without a record fails as soon
    // as the type names a grade.
    if (student.isEmpty() || grade.isEmpty()) return true;
    const auto it = m_people.constFind(student);
    return it != m_people.constEnd() && it->grade == grade;
}

bool CandidatePool::preReqsMet(const QString& student, const QString& classType) const {
    if (m_groupScheduling || student.isEmpty()) return true;
    const auto type = m_types.constFind(classType);
    if (type == m_types.constEnd()) return true;
    const auto person = m_people.constFind(student);
    // Every entry must be completed. A student without a record passes only if the list is empty.
    for (const QString& entry : type->preReqs)
        if (person == m_people.constEnd() || !person->completed.contains(entry)) return false;
    return true;
}

CandidateList CandidatePool::candidates(const QString& classType, const QString& student,
                                        bool overridePreReqs) const {
    if (m_groupScheduling) return {};
    // Both depend on the class type only: every class of it passes or none does.
    const auto type = m_types.constFind(classType);
    // A type known only from its classes has no rules here, so its grade counts as empty and it
    // passes.
    if (!gradeMatches(student, type == m_types.constEnd() ? QString() : type->grade)) return {};
    if (!overridePreReqs && !preReqsMet(student, classType)) return {};

    const auto classes = m_byType.constFind(classType);
    if (classes == m_byType.constEnd()) return {};
    CandidateList kept;
    for (int i : *classes) {
        const EnrollClass& c = (*m_classes)[size_t(i)];
        // The pointer refers into m_classes, so the returned list is usable only as long as those
        // classes live.
        if (!classRefusal(c, student)) kept.push_back(&c.slot);
    }
    return kept;
}

const char* CandidatePool::classRefusal(const EnrollClass& c, const QString& student) const {
    // The texts are fragments that follow "every class" in noCandidatesReason(), and the order of
    // the tests decides which one is given when several apply.
    if (!m_admin && c.security == QLatin1String("A")) return "is reserved for administrators";
    // Also a class the student already has: a class clashes with itself.
    const std::vector<const ClassSlot*>& own = studentClasses(student);
    if (std::any_of(own.begin(), own.end(), [&](const ClassSlot* o) { return ClassesClash(c.slot, *o); }))
        return "clashes with the student's classes";
    // With a capacity of 20, 19 rows leave one place and 20 make the class full; a capacity of 0
    // refuses everyone.
    if (m_counts.value(c.slot.key) >= c.capacity) return "is full";
    if (!m_availability.isAvailable(student, EntityStudent, c.slot))
        return "is outside the student's availability";
    return nullptr;
}

QString CandidatePool::noCandidatesReason(const QString& classType, const QString& student,
                                          bool overridePreReqs) const {
    // The tests mirror candidates() in the same order. A rule added to one must go into the other,
    // or the reason would not fit the result.
    if (m_groupScheduling) return QStringLiteral("group scheduling offers no classes here");
    const auto type = m_types.constFind(classType);
    if (!gradeMatches(student, type == m_types.constEnd() ? QString() : type->grade))
        return QStringLiteral("it is for another grade");
    if (!overridePreReqs && !preReqsMet(student, classType))
        return QStringLiteral("its prerequisites are not met");
    const auto classes = m_byType.constFind(classType);
    if (classes == m_byType.constEnd() || classes->empty()) return QStringLiteral("it has no classes");
    QStringList why;
    for (int i : *classes) {
        const char* refusal = classRefusal((*m_classes)[size_t(i)], student);
        if (!refusal) return {};
        // A reason appears once: classes refused as clashing, full and full give "every class
        // clashes with the student's classes or is full".
        if (!why.contains(QLatin1String(refusal))) why << QLatin1String(refusal);
    }
    return QStringLiteral("every class ") + why.join(QStringLiteral(" or "));
}

void CandidatePool::noteEnrolled(const QString& student, const QStringList& classes) {
    for (const QString& cls : classes) {
        // There is no check for repeats: noting the same enrollment twice takes two places.
        ++m_counts[cls];
        if (const ClassSlot* s = slot(cls)) m_own[student].push_back(s);
    }
}

} // namespace qv
