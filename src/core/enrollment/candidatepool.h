#pragma once

// Everything CandidateClasses decides by, for every student and class type at once: the classes
// with their places taken, the class types' grades and prerequisites, each student's grade,
// completed types and classes, and the availability rows. A run over many students reads the
// school once and then decides in memory; enrollments it makes are recorded here as it goes.
//
//   qv::CandidatePool pool = qv::CandidatePool::load(dm);
//   qv::CandidateList maths = pool.candidates("MATH", "S1", false);   // as CandidateClasses
//   pool.noteEnrolled("S1", {"M2", "H1"});

#include "core/enrollment/availability.h"
#include "core/enrollment/enrollclasses.h"
#include "core/enrollment/possibleschedules.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace qv {

class TDM;

class CandidatePool {
public:
    // Reads the school through the data module. Throws EngineError.
    static CandidatePool load(TDM& dm);

    // A student (or, when scheduling lists groups, a group) with a record.
    bool hasStudent(const QString& student) const { return m_people.contains(student); }
    // A class type with a ClassTypes row or at least one class.
    bool hasClassType(const QString& classType) const;

    // The classes of the type the student could take, in the ClassType index order: the same
    // classes CandidateClasses gives for the data as loaded plus the enrollments noted since.
    CandidateList candidates(const QString& classType, const QString& student, bool overridePreReqs) const;
    // Why candidates() gives nothing for the type, in a few words ("its prerequisites are not
    // met"); "" when it gives classes.
    QString noCandidatesReason(const QString& classType, const QString& student, bool overridePreReqs) const;

    // The class held here for a key, or nullptr.
    const ClassSlot* slot(const QString& cls) const;
    // Places taken in the class (StudentClasses rows).
    int enrolledCount(const QString& cls) const { return m_counts.value(cls); }
    qlonglong capacity(const QString& cls) const;
    // The classes of the student's rows that name a class, as loaded plus noted.
    const std::vector<const ClassSlot*>& studentClasses(const QString& student) const;

    // Records rows written for a student, so later candidates see the places taken and his classes.
    void noteEnrolled(const QString& student, const QStringList& classes);

private:
    struct TypeRules {
        QStringList preReqs;
        QString grade;
    };
    struct Person {
        QString grade;
        QSet<QString> completed; // StudentPreReqs
    };

    bool gradeMatches(const QString& student, const QString& grade) const;
    bool preReqsMet(const QString& student, const QString& classType) const;
    // The first rule that keeps one class from the student, or nullptr when none does.
    const char* classRefusal(const EnrollClass& c, const QString& student) const;

    // unique_ptr keeps the classes where the slot pointers handed out point, also when moved.
    std::unique_ptr<std::vector<EnrollClass>> m_classes;
    QHash<QString, int> m_byKey;               // first class of each key
    QHash<QString, std::vector<int>> m_byType; // ClassType index order
    QHash<QString, TypeRules> m_types;
    QHash<QString, Person> m_people;
    QHash<QString, std::vector<const ClassSlot*>> m_own; // the students' classes
    QHash<QString, int> m_counts;                        // rows per class
    AvailabilityIndex m_availability;
    bool m_admin = true;
    bool m_groupScheduling = false;
};

} // namespace qv
