/*
 * Gives each planned class a room, days and periods, then a teacher if one is free, and appends it
 * to the school. PlaceClasses() shuffles the work list and feeds it to one Placer, whose place()
 * searches for a slot, books it and fills in the rest. Occupancy bits rule out taken periods
 * quickly, and the clash rules then check a choice against classes already placed. These bookings
 * carry over from class to class, so the placing order and the order of random draws both shape
 * the result.
 */
#include "core/demo/demobuild_p.h"

#include "core/scheduling/clashrules.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace qv::demo {

namespace {

// Width of one day's group of occupancy bits; six days take 48 bits of the quint64.
// TeachingPeriods() must not yield more than eight entries, or a late period would land on the
// next day's bits.
constexpr int kPeriodsPerDay = 8;

QString Latin(const char* s) {
    return QString::fromLatin1(s);
}

// Occupancy bits of a class: one per teaching period of each day it meets (Mo..Sa).
quint64 OccupancyBits(quint8 dayMask, int firstPeriod, int periods) {
    // Bit 1 of the mask is Monday, hence d - 1. Saturday (0x40) from period 1 for three periods
    // starts at 5 * 8 + 1, so bits 41 to 43 are set.
    quint64 bits = 0;
    for (int d = 1; d <= 6; ++d)
        if (dayMask & (1u << d))
            for (int p = firstPeriod; p < firstPeriod + periods; ++p)
                bits |= quint64(1) << ((d - 1) * kPeriodsPerDay + p);
    return bits;
}

// Teaching periods at which a class of `periods` consecutive periods can start without a break inside.
std::vector<int> Starts(int periods) {
    const auto& tp = TeachingPeriods();
    // The table holds positions in the school day without the breaks, so a jump in it marks a
    // break. With entries 0, 1, 3 and two periods, start 0 passes (1 - 0 = 1) and start 1 fails (3
    // - 1 = 2).
    std::vector<int> out;
    for (int t = 0; t + periods <= int(tp.size()); ++t)
        if (tp[size_t(t + periods - 1)] - tp[size_t(t)] == periods - 1) out.push_back(t);
    return out;
}

// One room and time to try. dayMask and days must name the same days, as the mask feeds the bits
// and the text feeds the slot. firstPeriod counts in TeachingPeriods(), not in SchoolDay().
struct Candidate {
    int room;
    quint8 dayMask;
    QString days;
    int firstPeriod;
    int periods;
};

class Placer {
public:
    Placer(School& school, const Plan& plan, DemoRandom& rng)
        : m_school(school), m_plan(plan), m_rng(rng),
          m_roomBits(plan.terms.size() + 1, std::vector<quint64>(school.rooms.size(), 0)),
          m_teacherBits(plan.terms.size() + 1, std::vector<quint64>(school.instructors.size(), 0)),
          m_roomClasses(school.rooms.size()), m_teacherClasses(school.instructors.size()) {
        for (size_t r = 0; r < school.rooms.size(); ++r)
            m_roomsOfType[school.rooms[r].type].push_back(int(r));
        for (size_t i = 0; i < school.instructors.size(); ++i)
            m_teachersOfDepartment[school.instructors[i].department].push_back(int(i));
    }

    // Places one class of the course in the term (-1: a Saturday workshop); false when no room fits.
    bool place(int course, int term) {
        const CourseDef& c = Courses()[size_t(course)];
        const auto roomsIt = m_roomsOfType.find(Latin(c.roomType));
        if (roomsIt == m_roomsOfType.end()) return false;
        // A copy, because workshops append classrooms to it. Rooms of the course's own type stay
        // in front, and the workshop search takes the first free one.
        std::vector<int> rooms = roomsIt->second;
        // A workshop may use any classroom once the rooms of its kind are taken.
        if (term < 0 && std::strcmp(c.roomType, "Classroom") != 0)
            for (int r : m_roomsOfType[QStringLiteral("Classroom")])
                rooms.push_back(r);

        Class cls;
        cls.course = course;
        cls.term = term;
        cls.slot.classType = Latin(c.code);
        if (term >= 0) {
            cls.slot.term = Latin(m_plan.terms[size_t(term)].id);
            cls.description = Latin(c.description);
        } else {
            cls.description = (Latin(c.description) + QStringLiteral(" Workshop")).left(30);
            // Six Saturdays in the first term.
            const QDate termStart = m_plan.terms.front().start;
            // Four days on is a Saturday only if the term starts on a Tuesday. The draw moves the
            // start by 0 to 7 whole weeks, and 35 days later is the sixth Saturday.
            cls.startDate = termStart.addDays(4 + 7 * m_rng.bounded(8)); // a Saturday
            cls.endDate = cls.startDate.addDays(35);
            cls.slot.setDates(cls.startDate, cls.endDate);
        }

        Candidate found{};
        // No booking has been made up to here, so a failed try costs only random draws and the
        // caller may try another course.
        if (!findSlot(cls, c, term, rooms, &found)) return false;
        // Counted after the search, so failed tries leave no gaps. A new entry starts at 0, which
        // makes the first section 1; section 7 ends the key in 007, or in W07 for a workshop.
        const int section = ++m_sections[{course, term}];
        if (term >= 0)
            cls.slot.key = QStringLiteral("%1-%2%3")
                               .arg(cls.slot.classType, cls.slot.term)
                               .arg(section, 3, 10, QLatin1Char('0'));
        else
            cls.slot.key =
                QStringLiteral("%1-W%2").arg(cls.slot.classType).arg(section, 2, 10, QLatin1Char('0'));
        const auto& tp = TeachingPeriods();
        cls.room = found.room;
        cls.slot.room = m_school.rooms[size_t(found.room)].id;
        cls.slot.setDays(found.days);
        cls.slot.setTimes(SchoolDay()[size_t(tp[size_t(found.firstPeriod)])].start,
                          SchoolDay()[size_t(tp[size_t(found.firstPeriod + found.periods - 1)])].end);
        // Replaces the period times just set. The hours must equal those in slotFor(), or the
        // class would be stored with hours that were never tested.
        if (term < 0) cls.slot.setTimes(QTime(9, 0), QTime(12, 15));
        const size_t slotIndex = term < 0 ? m_plan.terms.size() : size_t(term);
        const quint64 bits = OccupancyBits(found.dayMask, found.firstPeriod, found.periods);
        m_roomBits[slotIndex][size_t(found.room)] |= bits;

        assignTeacher(cls, c, slotIndex, bits);
        finish(cls, c);
        // Taken before the push, so it is the position the class is about to get. Indexes stay
        // valid when the vector moves its elements as it grows.
        const int index = int(m_school.classes.size());
        m_roomClasses[size_t(cls.room)].push_back(index);
        if (cls.instructor >= 0) m_teacherClasses[size_t(cls.instructor)].push_back(index);
        m_school.classes.push_back(std::move(cls));
        return true;
    }

private:
    bool roomFree(const Class& cls, const Candidate& k, size_t slotIndex) {
        const Room& room = m_school.rooms[size_t(k.room)];
        // Workshops are bound by dates, so only the room test below can tell whether two of them meet.
        if (cls.term >= 0 &&
            (m_roomBits[slotIndex][size_t(k.room)] & OccupancyBits(k.dayMask, k.firstPeriod, k.periods)))
            return false;
        ClassSlot probe = slotFor(cls, k);
        if (!Covers(room.avail, probe)) return false;
        // The program's own room test decides; the bits above only make the search quick.
        for (int other : m_roomClasses[size_t(k.room)]) {
            const ClassSlot& o = m_school.classes[size_t(other)].slot;
            // Asked in both orders, so the outcome does not depend on the test being symmetric.
            if (RoomClashes(probe, o) || RoomClashes(o, probe)) return false;
        }
        return true;
    }

    ClassSlot slotFor(const Class& cls, const Candidate& k) const {
        const auto& tp = TeachingPeriods();
        ClassSlot s = cls.slot;
        s.room = m_school.rooms[size_t(k.room)].id;
        s.setDays(k.days);
        if (cls.term < 0)
            s.setTimes(QTime(9, 0), QTime(12, 15));
        else
            s.setTimes(SchoolDay()[size_t(tp[size_t(k.firstPeriod)])].start,
                       SchoolDay()[size_t(tp[size_t(k.firstPeriod + k.periods - 1)])].end);
        return s;
    }

    std::vector<const PatternDef*> patternsFor(int periods) const {
        // Listing a pattern once per unit of weight lets an even pick follow the weights: weight 3
        // is three times as likely as weight 1.
        std::vector<const PatternDef*> out;
        for (const PatternDef& p : Patterns())
            if (periods == 1 || std::strlen(p.days) == 5) // two-period classes meet twice a week
                for (int w = 0; w < p.weight; ++w)
                    out.push_back(&p);
        return out;
    }

    bool findSlot(const Class& cls, const CourseDef& c, int term, const std::vector<int>& rooms,
                  Candidate* out) {
        const size_t slotIndex = term < 0 ? m_plan.terms.size() : size_t(term);
        if (term < 0) {
            // Saturday morning, periods 2 to 4.
            Candidate k{0, 0x40, QStringLiteral("Sa"), 1, 3};
            for (int room : rooms) {
                k.room = room;
                if (roomFree(cls, k, slotIndex)) {
                    *out = k;
                    return true;
                }
            }
            return false;
        }
        const std::vector<int> starts = Starts(c.periods);
        const std::vector<const PatternDef*> patterns = patternsFor(c.periods);
        for (int attempt = 0; attempt < 40; ++attempt) {
            const PatternDef* p = m_rng.pick(patterns);
            // A brace list is evaluated left to right, so the room is drawn before the start;
            // swapping them would change the school for a seed.
            Candidate k{m_rng.pick(rooms), p->mask, Latin(p->days), m_rng.pick(starts), c.periods};
            if (roomFree(cls, k, slotIndex)) {
                *out = k;
                return true;
            }
        }
        // Busy rooms: walk every choice in a fixed order from a random point.
        const int ro = m_rng.bounded(int(rooms.size())), so = m_rng.bounded(int(starts.size()));
        for (const PatternDef& p : Patterns()) {
            if (c.periods > 1 && std::strlen(p.days) != 5) continue;
            for (size_t i = 0; i < rooms.size(); ++i)
                for (size_t j = 0; j < starts.size(); ++j) {
                    // The remainder wraps the walk round: with 5 rooms and ro = 3 the order is 3,
                    // 4, 0, 1, 2.
                    Candidate k{rooms[(size_t(ro) + i) % rooms.size()], p.mask, Latin(p.days),
                                starts[(size_t(so) + j) % starts.size()], c.periods};
                    if (roomFree(cls, k, slotIndex)) {
                        *out = k;
                        return true;
                    }
                }
        }
        return false;
    }

    void assignTeacher(Class& cls, const CourseDef& c, size_t slotIndex, quint64 bits) {
        const auto it = m_teachersOfDepartment.find(DepartmentIndex(c.department));
        if (it == m_teachersOfDepartment.end()) return;
        const std::vector<int>& teachers = it->second;
        // The random starting point decides ties, since only a strictly lower class count replaces
        // the best so far. With counts 3, 1, 1 and offset 2, the third teacher wins and the
        // second, also at 1, is passed over.
        const int offset = m_rng.bounded(int(teachers.size()));
        int best = -1;
        for (size_t i = 0; i < teachers.size(); ++i) {
            const int t = teachers[(size_t(offset) + i) % teachers.size()];
            Instructor& in = m_school.instructors[size_t(t)];
            if (best >= 0 && in.classCount >= m_school.instructors[size_t(best)].classCount) continue;
            if (in.maxClasses > 0 && in.classCount >= in.maxClasses) continue;
            // Workshops skip the bits, which say nothing about the dates they meet on;
            // ClassesClash() decides for them below.
            if (cls.term >= 0 && (m_teacherBits[slotIndex][size_t(t)] & bits)) continue;
            if (!Covers(in.avail, cls.slot)) continue;
            bool clash = false;
            for (int other : m_teacherClasses[size_t(t)]) {
                const ClassSlot& o = m_school.classes[size_t(other)].slot;
                if (ClassesClash(cls.slot, o) || ClassesClash(o, cls.slot)) clash = true;
            }
            if (!clash) best = t;
        }
        if (best < 0) return; // to be announced
        cls.instructor = best;
        cls.slot.instructor = m_school.instructors[size_t(best)].id;
        ++m_school.instructors[size_t(best)].classCount;
        m_teacherBits[slotIndex][size_t(best)] |= bits;
    }

    void finish(Class& cls, const CourseDef& c) {
        const Room& room = m_school.rooms[size_t(cls.room)];
        // Later draws replace earlier ones, so a lab workshop draws three times and ends in 12 to
        // 18. Leaving out a replaced draw would shift the random values after it.
        int wanted = m_rng.between(22, 32);
        if (!std::strcmp(c.roomType, "Gym")) wanted = m_rng.between(30, 40);
        if (!std::strcmp(c.roomType, "Music")) wanted = m_rng.between(30, 50);
        if (!std::strcmp(c.roomType, "Lab") || !std::strcmp(c.roomType, "Art"))
            wanted = m_rng.between(18, 24);
        if (cls.term < 0) wanted = m_rng.between(12, 18);
        cls.capacity = std::min(wanted, room.capacity);
        cls.building = room.building;
        cls.roomType = Latin(c.roomType);
        cls.email = QString::fromLatin1(c.department).toLower() + QLatin1Char('@') + Latin(kMailDomain);
        cls.required = c.grade != 0;
        const int days = int(cls.slot.dayItems.size());
        cls.creditHours = cls.term < 0 ? 0 : std::min(5, days * c.periods);
        // Takes the same 0 to 47 from all three colour bytes, so none borrows from the next and
        // the result is a grey from 0xFFFFFF to 0xD0D0D0.
        if (m_rng.percent(8)) cls.color = Bgr(0xFFFFFF - quint32(m_rng.bounded(0x30)) * 0x010101);
        static const char* const notes[] = {"Bring a calculator.",
                                            "Lab coats and goggles required.",
                                            "Meets in the library on the first day.",
                                            "Co-taught.",
                                            "Honors section.",
                                            "Laptop required."};
        if (m_rng.percent(10)) cls.notes = Latin(notes[m_rng.bounded(6)]);
    }

    School& m_school;
    const Plan& m_plan;
    DemoRandom& m_rng;
    std::vector<std::vector<quint64>> m_roomBits;    // [term, workshops last][room]
    std::vector<std::vector<quint64>> m_teacherBits; // [term, workshops last][instructor]
    // Indexes into m_school.classes across all terms, so that workshops are also compared with
    // term classes.
    std::vector<std::vector<int>> m_roomClasses;
    std::vector<std::vector<int>> m_teacherClasses;
    std::map<QString, std::vector<int>> m_roomsOfType;
    std::map<int, std::vector<int>> m_teachersOfDepartment;
    std::map<std::pair<int, int>, int> m_sections;
};

} // namespace

void PlaceClasses(School& school, const Plan& plan, DemoRandom& rng) {
    Placer placer(school, plan, rng);
    // Classes in a shuffled order so that no course always gets the first pick of rooms.
    std::vector<std::pair<int, int>> wanted; // (term, course)
    for (size_t t = 0; t < plan.sections.size(); ++t)
        for (size_t c = 0; c < plan.sections[t].size(); ++c)
            for (int n = 0; n < plan.sections[t][c]; ++n)
                wanted.emplace_back(int(t), int(c));
    rng.shuffle(wanted);
    // A class whose room type is booked out becomes a class of a course taught in ordinary classrooms.
    std::vector<int> fallback;
    for (size_t c = 0; c < Courses().size(); ++c)
        if (!std::strcmp(Courses()[c].roomType, "Classroom")) fallback.push_back(int(c));
    for (const auto& [term, course] : wanted) {
        if (placer.place(course, term)) continue;
        // Each try draws a new course for the same term. After 20 failures the class is dropped,
        // so the school can hold fewer classes than planned.
        for (int tries = 0; tries < 20; ++tries)
            if (placer.place(rng.pick(fallback), term)) break;
    }
    for (int course : plan.workshopCourses)
        placer.place(course, -1);
}

} // namespace qv::demo
