/*
 * Fills the demo school's classes with students and derives the records that depend on those
 * places. EnrollStudents has to run first: it puts students on class rosters through an Enroller,
 * then builds enrollments, invoices and the waiting list from the result. BuildRecords reads those
 * rosters and enrollments to add attendance and grades, then writes notes and requirements.
 * Students, classes, courses and terms are referred to by index, so none of those lists may be
 * reordered in between. Chances come from the generator passed in, so an added or moved draw
 * changes the data that follows for the same seed.
 */
#include "core/demo/demobuild_p.h"

#include "core/scheduling/clashrules.h"

#include <algorithm>
#include <map>

namespace qv::demo {

// How strongly students ask for a course: the courses of their own grade come first.
int Demand(int course) {
    const CourseDef& c = Courses()[size_t(course)];
    // A course of weight 3 counts 12 when it belongs to a grade and 3 when it is open to all. The
    // student's grade is not looked at; addOne only passes courses that Eligible let through, so a
    // nonzero grade is the student's own.
    return c.weight * (c.grade != 0 ? 4 : 1);
}

// Prerequisites are judged by the completed list alone, so a course being taken this year does not
// open the next one. A completed course is refused as well, so nobody repeats one.
bool Eligible(const Student& s, int course) {
    const CourseDef& c = Courses()[size_t(course)];
    if (c.grade != 0 && c.grade != s.grade) return false;
    auto done = [&](int ci) {
        return std::any_of(s.completed.begin(), s.completed.end(),
                           [&](const Completed& x) { return x.course == ci; });
    };
    if (done(course)) return false;
    for (const QString& p : QString::fromLatin1(c.preReqs).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!done(CourseIndex(p.toLatin1().constData()))) return false;
    return true;
}

namespace {

QString Latin(const char* s) {
    return QString::fromLatin1(s);
}

// What one student may still take, and what the student has taken so far.
struct Record {
    std::vector<int> eligible;            // courses allowed by grade and prerequisites, not yet completed
    // One flag per course for the whole year: a course taken in one term or as a workshop is not
    // taken again in another.
    std::vector<char> taken;              // [course]
    std::vector<std::vector<int>> byTerm; // classes per term slot (workshops last)
};

class Enroller {
public:
    // Groups the classes by term slot and course and works out each student's eligible courses
    // once. Later changes to a student's completed list would go unnoticed, and the stored indexes
    // hold only while classes and students keep their positions.
    Enroller(School& school, const Plan& plan, DemoRandom& rng)
        : m_school(school), m_rng(rng), m_termSlots(int(plan.terms.size()) + 1),
          m_records(school.students.size()) {
        for (size_t i = 0; i < school.classes.size(); ++i) {
            const Class& c = school.classes[i];
            m_classes[{slotOf(c), c.course}].push_back(int(i));
        }
        for (size_t s = 0; s < school.students.size(); ++s) {
            Record& r = m_records[s];
            r.taken.assign(Courses().size(), 0);
            r.byTerm.resize(size_t(m_termSlots));
            for (size_t c = 0; c < Courses().size(); ++c)
                if (Eligible(school.students[s], int(c))) r.eligible.push_back(int(c));
        }
    }

    // A workshop's term of -1 cannot index byTerm, so workshops share one extra slot after the
    // terms. With two terms the slots are 0, 1 and, for workshops, 2.
    int slotOf(const Class& c) const { return c.term < 0 ? m_termSlots - 1 : c.term; }

    // Tries to enroll the student in one more class of the term slot.
    bool addOne(int student, int slot) {
        Record& r = m_records[size_t(student)];
        // An attempt is lost when the drawn course has no class in this slot, or when tryEnroll
        // refuses the class picked. After twelve the student is given up for this call, so false
        // can mean bad luck as well as nothing left to take.
        for (int attempt = 0; attempt < 12; ++attempt) {
            int total = 0;
            for (int c : r.eligible)
                if (!r.taken[size_t(c)]) total += Demand(c);
            if (total == 0) return false;
            // Weighted draw: the number is walked down through the demands until it falls below
            // zero. With demands 8, 3 and 5 the total is 16; a draw of 9 leaves 1 after the first
            // course and -2 after the second, which is chosen. Taken courses must be skipped here
            // exactly as in the total, or the walk would not match the draw.
            int draw = m_rng.bounded(total), course = -1;
            for (int c : r.eligible) {
                if (r.taken[size_t(c)]) continue;
                draw -= Demand(c);
                if (draw < 0) {
                    course = c;
                    break;
                }
            }
            const auto it = m_classes.find({slot, course});
            if (it == m_classes.end()) continue;
            const int cls = m_rng.pick(it->second);
            if (tryEnroll(student, cls)) return true;
        }
        return false;
    }

    // Every test comes before the first change, so a refusal leaves the class and the student's
    // record as they were and the caller may simply try another.
    bool tryEnroll(int student, int cls) {
        Class& c = m_school.classes[size_t(cls)];
        Record& r = m_records[size_t(student)];
        if (r.taken[size_t(c.course)] || int(c.students.size()) >= c.capacity) return false;
        if (!Covers(m_school.students[size_t(student)].avail, c.slot)) return false;
        // Only classes in the same slot are compared. The clash rule is asked in both orders, and
        // a clash seen from either side is enough to refuse.
        for (int other : r.byTerm[size_t(slotOf(c))]) {
            const ClassSlot& o = m_school.classes[size_t(other)].slot;
            if (ClassesClash(c.slot, o) || ClassesClash(o, c.slot)) return false;
        }
        // Roster, taken flag, slot list and count must change together: later clash tests, the
        // invoices and the stop at the target all rely on them agreeing.
        c.students.push_back(student);
        r.taken[size_t(c.course)] = 1;
        r.byTerm[size_t(slotOf(c))].push_back(cls);
        ++m_count;
        return true;
    }

    int count() const { return m_count; }
    const Record& record(int student) const { return m_records[size_t(student)]; }

private:
    School& m_school;
    DemoRandom& m_rng;
    int m_termSlots;
    std::vector<Record> m_records;
    std::map<std::pair<int, int>, std::vector<int>> m_classes; // (term slot, course) -> classes
    int m_count = 0;
};

// Lower bounds are inclusive and tested from the top, so 90 is an A and 89.9 a B.
const char* LetterFor(double percent) {
    if (percent >= 90) return "A";
    if (percent >= 80) return "B";
    if (percent >= 70) return "C";
    if (percent >= 60) return "D";
    return "F";
}

// School days of a term from its first day on, holidays and weekends left out.
std::vector<QDate> SchoolDays(const TermDef& term, int count) {
    std::vector<QDate> out;
    // Ends at the wanted number of days or at the end of the term, whichever comes first; a short
    // term gives fewer days than asked for.
    for (QDate d = term.start; d <= term.end && int(out.size()) < count; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5) continue;
        if (std::any_of(Holidays().begin(), Holidays().end(),
                        [&](const HolidayDef& h) { return h.date == d; }))
            continue;
        out.push_back(d);
    }
    return out;
}

} // namespace

void EnrollStudents(School& school, const Plan& plan, DemoRandom& rng) {
    Enroller e(school, plan, rng);
    const int target = school.spec.enrollments;
    const int students = int(school.students.size());
    const int terms = int(plan.terms.size());

    // Workshops first, about half full.
    for (size_t i = 0; i < school.classes.size(); ++i) {
        Class& c = school.classes[i];
        if (c.term >= 0) continue;
        // The limit on tries ends the loop when too few of the students drawn can attend. A
        // workshop for 20 stops at 10 students or after 80 tries. Places filled here count toward
        // the target too.
        for (int tries = 0; tries < c.capacity * 4 && int(c.students.size()) < c.capacity / 2; ++tries)
            if (e.count() < target) e.tryEnroll(rng.bounded(students), int(i));
    }

    // Then round by round: everyone one class more per term until the target is reached.
    auto order = std::vector<std::vector<int>>(size_t(terms));
    for (int t = 0; t < terms; ++t) {
        for (int s = 0; s < students; ++s)
            order[size_t(t)].push_back(s);
        // Each term gets its own order, so when the target cuts a round short it is not the same
        // students who miss out in every term.
        rng.shuffle(order[size_t(t)]);
    }
    std::vector<std::vector<int>> have(size_t(terms), std::vector<int>(size_t(students), 0));
    // A student gains at most one class per term in a round, which keeps the loads even and caps
    // them at eight per term, workshops aside.
    for (int round = 1; round <= 8 && e.count() < target; ++round) {
        const int before = e.count();
        for (int t = 0; t < terms && e.count() < target; ++t)
            for (int s : order[size_t(t)]) {
                if (e.count() >= target) break;
                if (have[size_t(t)][size_t(s)] < round && e.addOne(s, t)) ++have[size_t(t)][size_t(s)];
            }
        // A whole round without a single new place means going on is unlikely to help, so the
        // target may be left unmet.
        if (e.count() == before) break;
    }

    // Paid when the student's invoice for that term is paid.
    std::vector<std::vector<char>> paid(size_t(terms), std::vector<char>(size_t(students), 0));
    // Drawn once per student and term, before enrollments and invoices are built, so that both
    // show the same payment state. The first term is mostly paid, later ones less than half.
    for (int t = 0; t < terms; ++t)
        for (int s = 0; s < students; ++s)
            paid[size_t(t)][size_t(s)] = rng.percent(t == 0 ? 85 : 45);
    for (size_t i = 0; i < school.classes.size(); ++i) {
        const Class& c = school.classes[i];
        // Workshops have no term of their own and are billed with the first one; the invoice loop
        // below uses the same rule.
        const int t = std::max(0, c.term);
        for (int s : c.students)
            school.enrollments.push_back({s, int(i), paid[size_t(t)][size_t(s)] != 0});
    }
    std::sort(school.enrollments.begin(), school.enrollments.end(),
              [](const Enrollment& a, const Enrollment& b) {
                  return a.student != b.student ? a.student < b.student : a.cls < b.cls;
              });

    // Invoices: tuition and course fees per student and term.
    for (int s = 0; s < students; ++s) {
        std::vector<double> fees(size_t(terms), 0);
        // Kept apart from the fees because a course may cost nothing: a student with only free
        // courses still owes tuition, while one without classes gets no invoice.
        std::vector<char> any(size_t(terms), 0);
        const Record& r = e.record(s);
        for (size_t slot = 0; slot < r.byTerm.size(); ++slot)
            for (int cls : r.byTerm[slot]) {
                const Class& c = school.classes[size_t(cls)];
                const size_t t = size_t(std::max(0, c.term));
                fees[t] += Courses()[size_t(c.course)].cost;
                any[t] = 1;
            }
        for (int t = 0; t < terms; ++t) {
            if (!any[size_t(t)]) continue;
            Invoice inv;
            inv.student = s;
            inv.term = t;
            // Tuition is a flat 350 per term. Two courses at 25 and 40 make an invoice of 415.
            inv.amount = 350.0 + fees[size_t(t)];
            inv.invoiceDate = plan.terms[size_t(t)].start.addDays(-21);
            inv.paymentType = -1;
            if (paid[size_t(t)][size_t(s)]) {
                // Payment falls up to 34 days after the invoice, which is itself dated 21 days
                // before the term, so some payments arrive after classes have begun.
                inv.payDate = inv.invoiceDate.addDays(rng.bounded(35));
                inv.paymentType = rng.bounded(6);
                // Types 0 and 1 carry no authorization. The others get six digits with leading
                // zeros, so 4711 becomes 004711.
                if (inv.paymentType >= 2)
                    inv.authorization =
                        QStringLiteral("%1").arg(rng.bounded(1000000), 6, 10, QLatin1Char('0'));
            }
            school.invoices.push_back(inv);
        }
    }

    // Waiting list: a few students want a course they could not get.
    const QDate lastStart = plan.terms.back().start;
    for (int s = 0; s < students; ++s) {
        if (!rng.percent(2)) continue;
        const Record& r = e.record(s);
        // Built from the final records, so a course the student did get in any term is not waited
        // for.
        std::vector<int> open;
        for (int c : r.eligible)
            if (!r.taken[size_t(c)]) open.push_back(c);
        if (open.empty()) continue;
        // Requests date from the 30 days before the last term starts, between 8:00 and 17:59.
        const QDateTime when(lastStart.addDays(-rng.between(1, 30)),
                             QTime(8, 0).addSecs(60 * rng.bounded(600)));
        school.waiting.push_back({s, rng.pick(open), when});
    }
}

void BuildRecords(School& school, const Plan& plan, DemoRandom& rng) {
    const TermDef& first = plan.terms.front();

    // Attendance for a sample of first-term classes over the first two weeks.
    std::vector<int> firstTerm;
    for (size_t i = 0; i < school.classes.size(); ++i)
        if (school.classes[i].term == 0) firstTerm.push_back(int(i));
    rng.shuffle(firstTerm);
    // A tenth of the classes, but at least 6 and at most 150: 40 classes give 6, 2000 give 150.
    // With fewer than 6 the lower bound drops to what there is, so the resize below can only
    // shorten the list.
    const int sample = std::clamp(int(firstTerm.size()) / 10, std::min(6, int(firstTerm.size())), 150);
    firstTerm.resize(size_t(sample));
    // The shuffle chose the sample; sorting puts the rows back in class order.
    std::sort(firstTerm.begin(), firstTerm.end());
    const std::vector<QDate> days = SchoolDays(first, 10);
    static const char* const absent[] = {"Sick", "Excused", "Family trip", "Unexcused", ""};
    for (int cls : firstTerm) {
        const Class& c = school.classes[size_t(cls)];
        for (const QDate& d : days) {
            // Qt numbers Sunday 7 while the mask keeps it in bit 0; the remainder maps 7 to 0 and
            // leaves Monday to Saturday as 1 to 6.
            if (!(c.slot.dayMask & (1u << (d.dayOfWeek() % 7)))) continue;
            for (int s : c.students) {
                Attendance a{s, d, cls, true, false, {}};
                // Students who were present get a row too. The second chance is drawn only for
                // those not absent, so nobody is both absent and partial.
                if (rng.percent(6)) {
                    a.present = false;
                    a.note = Latin(absent[rng.bounded(5)]);
                } else if (rng.percent(3)) {
                    a.partial = true;
                    a.note = rng.percent(50) ? QStringLiteral("Arrived late") : QStringLiteral("Left early");
                }
                school.attendance.push_back(a);
            }
        }
    }

    // A progress-report grade for every first-term enrollment.
    const QDate gradeDay = first.start.addDays(52);
    for (const Enrollment& en : school.enrollments) {
        const Class& c = school.classes[size_t(en.cls)];
        if (c.term != 0) continue;
        // Adding three draws gathers the grades around 78 instead of spreading them evenly, which
        // makes very low ones rare. The lowest possible is 55, an F.
        const double percent =
            55 + rng.bounded(16) + rng.bounded(16) + rng.bounded(16) + rng.bounded(10) / 10.0;
        school.grades.push_back({en.student, en.cls, gradeDay, percent, Latin(LetterFor(percent)),
                                 QStringLiteral("Progress report")});
    }

    // Occasional notes from the office and the nurse.
    const std::vector<QDate> termDays = SchoolDays(first, 60);
    static const char* const discipline[] = {"Late to class three times.", "Phone use in class.",
                                             "Left campus without permission.", "Disrupted the assembly."};
    static const char* const health[] = {"Headache; rested and returned to class.", "Sprained ankle in PE.",
                                         "Seasonal allergies.", "Fever; sent home.", "Nosebleed."};
    // The two chances are independent, so one student can have both kinds of note.
    for (size_t s = 0; s < school.students.size(); ++s) {
        if (rng.percent(1))
            school.discipline.push_back({int(s), rng.pick(termDays), Latin(discipline[rng.bounded(4)])});
        if (rng.percent(2))
            school.health.push_back({int(s), rng.pick(termDays), Latin(health[rng.bounded(5)])});
    }

    // Requirements: how many classes of each course the first term asks for. Longer classes are
    // split between Mo,We and Tu,Th, so that the rooms of each type can hold them all and the
    // requirements search solves the school.
    for (size_t c = 0; c < Courses().size(); ++c) {
        const int n = plan.sections.front()[c];
        if (n == 0) continue;
        const CourseDef& def = Courses()[c];
        const QString type = Latin(def.roomType);
        if (def.periods == 1) {
            school.requirements.push_back({int(c), n, type, QStringLiteral("Mo,We,Fr"), 60});
            continue;
        }
        // The odd class goes to Mo,We: 5 classes become 3 and 2, and a single one leaves nothing
        // for Tu,Th, which then gets no row.
        if (n - n / 2 > 0)
            school.requirements.push_back(
                {int(c), n - n / 2, type, QStringLiteral("Mo,We"), 60 * def.periods});
        if (n / 2 > 0)
            school.requirements.push_back({int(c), n / 2, type, QStringLiteral("Tu,Th"), 60 * def.periods});
    }
}

} // namespace qv::demo
