/*
 * Creates the rooms, instructors, students and home-room groups of the demo school from the
 * catalogue lists, the plan's counts and random draws. Each builder appends to the School passed
 * in and can run without the others' results. Students also receive a plausible past, with
 * completed courses that follow grade and prerequisites, and enrollment later judges eligibility
 * by it. Availability windows set here decide which classes Covers accepts. The order of the draws
 * matters: moving one changes every person made after it for the same seed.
 */
#include "core/demo/demobuild_p.h"

#include <algorithm>
#include <cstring>

namespace qv::demo {

namespace {
constexpr quint8 kWeekdays = 0x3E; // Mo..Fr
constexpr quint8 kSaturday = 0x40;

QString Latin(const char* s) {
    return QString::fromLatin1(s);
}

// The building a room of this type stands in: its own wing when the school has one.
int BuildingFor(const char* roomType, int buildings, int counter) {
    // A preferred wing counts only if it is among the first buildings the school really has.
    // Otherwise the running counter spreads rooms in turn: with 2 buildings, counter 5 gives
    // building 1. There must be at least one building.
    const char* preferred = nullptr;
    if (!std::strcmp(roomType, "Lab")) preferred = "SCI";
    if (!std::strcmp(roomType, "Art") || !std::strcmp(roomType, "Music")) preferred = "ARTS";
    if (!std::strcmp(roomType, "Gym")) preferred = "MAIN";
    for (int b = 0; preferred && b < buildings; ++b)
        if (!std::strcmp(Buildings()[size_t(b)].code, preferred)) return b;
    return counter % buildings;
}
} // namespace

QString PersonName(DemoRandom& rng, bool female) {
    const char* first = female ? rng.pick(FirstNamesFemale()) : rng.pick(FirstNamesMale());
    return Latin(first) + QLatin1Char(' ') + Latin(rng.pick(LastNames()));
}

Address MakeAddress(DemoRandom& rng) {
    Address a;
    const CityDef& city = rng.pick(Cities());
    a.phone = QStringLiteral("(507) 555-%1").arg(rng.bounded(10000), 4, 10, QLatin1Char('0'));
    a.street = QStringLiteral("%1 %2").arg(rng.between(10, 9899)).arg(Latin(rng.pick(Streets())));
    a.city = Latin(city.city);
    a.state = Latin(city.state);
    a.postalCode =
        Latin(city.postalPrefix) + QStringLiteral("%1").arg(rng.between(1, 99), 2, 10, QLatin1Char('0'));
    return a;
}

void BuildRooms(School& school, const Plan& plan, DemoRandom& rng) {
    std::vector<int> perBuilding(size_t(school.buildings), 0);
    int counter = 0;
    for (size_t t = 0; t < RoomTypes().size(); ++t) {
        const RoomTypeDef& type = RoomTypes()[t];
        // The counter runs on across room types, so types without a wing of their own do not all
        // start in the first building.
        for (int n = 0; n < plan.roomsPerType[t]; ++n, ++counter) {
            const int b = BuildingFor(type.name, school.buildings, counter);
            const BuildingDef& building = Buildings()[size_t(b)];
            const int k = perBuilding[size_t(b)]++;
            // Numbers start a new hundred after every 30 rooms of a building: the first is 101,
            // the thirtieth 130, the next 201.
            const int number = (1 + k / 30) * 100 + k % 30 + 1;
            Room r;
            r.id = QLatin1Char(building.prefix) + QString::number(number);
            r.description = QStringLiteral("%1 %2").arg(Latin(building.description)).arg(number);
            if (!std::strcmp(type.name, "Gym")) r.description = QStringLiteral("Gymnasium %1").arg(number);
            r.type = Latin(type.name);
            r.building = Latin(building.code);
            // Drawn in halves and doubled so that capacities are even: bounds of 20 and 30 draw 10
            // to 15 and give 20, 22 and so on up to 30.
            r.capacity = rng.between(type.minCapacity / 2, type.maxCapacity / 2) * 2;
            // Gyms are locked at weekends; every other room is open whenever the school is.
            if (!std::strcmp(type.name, "Gym"))
                r.avail.push_back({kWeekdays, 7 * 60, 18 * 60});
            else
                r.avail.push_back({});
            school.rooms.push_back(std::move(r));
        }
    }
}

void BuildInstructors(School& school, const Plan& plan, DemoRandom& rng) {
    const auto& courses = Courses();
    int number = 0;
    for (size_t d = 0; d < Departments().size(); ++d) {
        // Every instructor of a department is qualified for all of its courses, so the list is
        // built once and shared.
        QStringList qualified;
        for (const CourseDef& c : courses)
            if (DepartmentIndex(c.department) == int(d)) qualified << Latin(c.code);
        for (int n = 0; n < plan.instructorsPerDepartment[d]; ++n) {
            Instructor in;
            in.id = QStringLiteral("I%1").arg(++number, 4, 10, QLatin1Char('0'));
            const bool female = rng.percent(55);
            in.name = PersonName(rng, female);
            in.department = int(d);
            in.address = MakeAddress(rng);
            // First initial plus the rest of the name in lower case, with spaces removed so that a
            // surname of several words stays one login.
            const QString login = in.name.section(QLatin1Char(' '), 0, 0).left(1).toLower() +
                                  in.name.section(QLatin1Char(' '), 1).toLower().remove(QLatin1Char(' '));
            in.email = (login + QLatin1Char('@') + Latin(kMailDomain)).left(30);
            in.qualifications = qualified;
            in.priority = rng.between(1, 5);
            // A department with a single instructor never gets a part-timer, or its courses could
            // be taught only on three mornings. The chance is drawn first and therefore uses up a
            // random number either way.
            const bool partTime = rng.percent(12) && plan.instructorsPerDepartment[d] > 1;
            if (partTime) {
                in.classifications = QStringLiteral("Part-time");
                in.notes = QStringLiteral("Mornings on Mo, We and Fr only.");
                in.maxClasses = 2 * int(plan.terms.size());
                // 0x2A sets bits 1, 3 and 5, which are Mo, We and Fr; it has to agree with the
                // note above.
                in.avail.push_back({0x2A, 8 * 60, 13 * 60});
            } else {
                in.classifications =
                    rng.percent(20) ? QStringLiteral("Department head") : QStringLiteral("Full-time");
                in.avail.push_back({kWeekdays, 7 * 60 + 30, 17 * 60 + 30});
                if (rng.percent(25)) in.avail.push_back({kSaturday, 8 * 60, 13 * 60});
            }
            school.instructors.push_back(std::move(in));
        }
    }
}

void BuildStudents(School& school, DemoRandom& rng) {
    const auto& courses = Courses();
    const int count = school.spec.students;
    const QDate firstDay = Terms().front().start;
    // Holds positions in school.students, which match i only because that list is empty when the
    // loop starts.
    std::vector<std::vector<int>> byGrade(4);
    for (int i = 0; i < count; ++i) {
        Student s;
        s.id = QStringLiteral("S%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        s.female = rng.percent(50);
        s.name = PersonName(rng, s.female);
        s.grade = 9 + rng.bounded(4);
        s.address = MakeAddress(rng);
        // A whole address is drawn and only its phone kept.
        if (rng.percent(40)) s.phone2 = MakeAddress(rng).phone;
        // Born between September of one year and August of the next, as the grade requires.
        const QDate born(kSchoolYear - s.grade - 6, 9, 1);
        // For grade 9 this runs from 1 September 2010 to 31 August 2011.
        s.birthDate = born.addDays(rng.bounded(365));
        // Nine in ten joined in grade 9, so an eleventh grader started two years before the first
        // day. The others arrived at some point in the last 400 days.
        s.startDate = rng.percent(90) ? firstDay.addYears(9 - s.grade) : firstDay.addDays(-rng.bounded(400));
        const int kind = rng.bounded(100);
        if (kind < 10)
            s.classifications = QStringLiteral("Honors");
        else if (kind < 15)
            s.classifications = QStringLiteral("ELL");
        else if (kind < 18)
            s.classifications = QStringLiteral("IEP");
        if (rng.percent(5)) {
            s.notes = QStringLiteral("Afternoons at the career center.");
            // Keeps every class that ends after 12:15 off this student's timetable, because Covers
            // refuses it. The default row in the other branch means any day, any time.
            s.avail.push_back({kWeekdays, 8 * 60, 12 * 60 + 15});
        } else {
            s.avail.push_back({});
        }
        if (rng.percent(3)) s.color = Bgr(0xFFF2CC);

        // What the earlier years completed: the grade courses below this grade, a language and a
        // few electives.
        const int years = s.grade - 9;
        const int language = rng.bounded(100); // Spanish, French or none
        const char* chain = language < 65 ? "SPAN" : language < 90 ? "FREN" : nullptr;
        auto done = [&](int course) {
            for (const Completed& c : s.completed)
                if (c.course == course) return true;
            return false;
        };
        // Sees only what has been added so far, so the loops below count on the catalogue listing
        // a course after its prerequisites; one listed earlier would be skipped.
        auto preReqsDone = [&](const CourseDef& c) {
            for (const QString& p : Latin(c.preReqs).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!done(CourseIndex(p.toLatin1().constData()))) return false;
            return true;
        };
        // The June in which the student finished that grade: for an eleventh grader, grade 9 ended
        // in 2024.
        auto yearEnd = [&](int grade) { return QDate(kSchoolYear - (s.grade - grade) + 1, 6, 12); };
        for (size_t ci = 0; ci < courses.size(); ++ci) {
            const CourseDef& c = courses[ci];
            if (c.grade >= 9 && c.grade < s.grade && preReqsDone(c))
                s.completed.push_back({int(ci), yearEnd(c.grade)});
        }
        if (chain) {
            // One level per earlier year, so a student in grade 11 has levels 1 and 2. Levels
            // missing from the catalogue are passed over.
            for (int level = 1; level <= years; ++level) {
                const int ci =
                    CourseIndex(QStringLiteral("%1%2").arg(Latin(chain)).arg(level).toLatin1().constData());
                if (ci >= 0) s.completed.push_back({ci, yearEnd(8 + level)});
            }
        }
        // Ninth graders have no earlier year, and the draw of a year below needs at least one.
        // Languages are left out because the chain above has settled them.
        for (size_t ci = 0; ci < courses.size() && years > 0; ++ci) {
            const CourseDef& c = courses[ci];
            if (c.grade != 0 || !std::strcmp(c.department, "LANG") || done(int(ci))) continue;
            if (preReqsDone(c) && rng.percent(12))
                s.completed.push_back({int(ci), yearEnd(9 + rng.bounded(years))});
        }
        // The grade and position are noted before the student is moved into the school and s is
        // emptied.
        byGrade[size_t(s.grade - 9)].push_back(i);
        school.students.push_back(std::move(s));
    }

    // Home-room groups of at most 30 students of one grade.
    for (int g = 0; g < 4; ++g) {
        auto& members = byGrade[size_t(g)];
        rng.shuffle(members);
        // Rounds up to groups of 28, which leaves two seats free of the 30: 56 students make 2
        // groups, 57 make 3. A grade without students still gets one group.
        const int groups = std::max(1, int((members.size() + 27) / 28));
        // Three digits once a grade has more than 99 groups, so that its keys still sort in order
        // as text.
        const int width = groups > 99 ? 3 : 2;
        for (int k = 0; k < groups; ++k) {
            Group gr;
            gr.key = QStringLiteral("%1-%2").arg(9 + g).arg(k + 1, width, 10, QLatin1Char('0'));
            gr.grade = 9 + g;
            gr.capacity = 30;
            gr.priority = g;
            // Light greys: the step stays within 0 to 31, so no channel passes 0xFF, and 32 groups
            // pass before a shade repeats. Group 1 adds 5 and gets 0xE5E5E5.
            gr.color = Bgr(0xE0E0E0 + quint32((k * 37) % 32) * 0x010101);
            school.groups.push_back(gr);
        }
        // Deals the shuffled students out in turn, so group sizes differ by at most one. This
        // grade's groups are the last ones added: with 5 groups in all and 2 of this grade,
        // student 3 gets index 3 + 1 = 4.
        for (size_t m = 0; m < members.size(); ++m)
            school.students[size_t(members[m])].group =
                school.groups[school.groups.size() - size_t(groups) + m % size_t(groups)].key;
    }
}

} // namespace qv::demo
