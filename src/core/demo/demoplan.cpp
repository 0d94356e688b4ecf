/*
 * Turns a demo size into a plan: the terms, the workshops, the sections per course and term, and
 * the rooms and teachers to match. MakePlan() settles the sections first, because the busiest
 * weekly load that follows from them decides how rooms are split over types and teachers over
 * departments. The lookups turn names into table positions, with -1 for an unknown name.
 */
#include "core/demo/demobuild_p.h"

#include <QtGlobal>
#include <cstring>

namespace qv::demo {

int CourseIndex(const char* code) {
    const auto& c = Courses();
    for (size_t i = 0; i < c.size(); ++i)
        if (std::strcmp(c[i].code, code) == 0) return int(i);
    return -1;
}

int DepartmentIndex(const char* code) {
    const auto& d = Departments();
    for (size_t i = 0; i < d.size(); ++i)
        if (std::strcmp(d[i].code, code) == 0) return int(i);
    return -1;
}

int RoomTypeIndex(const char* name) {
    const auto& t = RoomTypes();
    for (size_t i = 0; i < t.size(); ++i)
        if (std::strcmp(t[i].name, name) == 0) return int(i);
    return -1;
}

const std::vector<int>& TeachingPeriods() {
    // Built once, on first use. The values are positions in SchoolDay(), so they skip a number
    // where a break lies.
    static const std::vector<int> periods = [] {
        std::vector<int> out;
        const auto& day = SchoolDay();
        for (size_t i = 0; i < day.size(); ++i)
            if (!day[i].isBreak) out.push_back(int(i));
        return out;
    }();
    return periods;
}

namespace {

// Splits `total` over the weights so that the parts add up exactly (largest remainder, ties to
// the earlier entry); entries of weight 0 get nothing, and `minimum` where their weight is positive.
std::vector<int> Apportion(int total, const std::vector<double>& weights, int minimum = 0) {
    std::vector<int> out(weights.size(), 0);
    int left = total;
    double sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        // With a total of 10, weights 3, 2, 1 and minimum 1, each gets 1 and 7 remain; the shares
        // 3.5, 2.33 and 1.17 add 3, 2 and 1, and the last unit goes to the first, giving 5, 3, 2.
        // When the total runs short, later entries miss their minimum.
        if (weights[i] > 0 && left >= minimum) {
            out[i] = minimum;
            left -= minimum;
        }
        sum += weights[i];
    }
    if (sum <= 0 || left <= 0) return out;
    std::vector<double> rest(weights.size(), 0);
    int given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const double share = left * weights[i] / sum;
        const int whole = int(share);
        out[i] += whole;
        given += whole;
        rest[i] = share - whole;
    }
    while (given < left) {
        size_t best = 0;
        for (size_t i = 1; i < rest.size(); ++i)
            if (rest[i] > rest[best]) best = i;
        ++out[best];
        // Lower than any remainder, so an entry already served is not chosen again before the
        // others.
        rest[best] = -1;
        ++given;
    }
    return out;
}

double MeetingLoad(const CourseDef& c) {
    // Periods a week: one-period classes average 3.3 days, two-period ones meet twice.
    return c.periods == 1 ? 3.3 * 1 : 2.0 * c.periods;
}

} // namespace

Plan MakePlan(const DemoSizeSpec& spec, DemoRandom& rng) {
    Plan plan;
    for (int t = 0; t < spec.terms && t < int(Terms().size()); ++t)
        plan.terms.push_back(Terms()[size_t(t)]);
    const auto& courses = Courses();

    // A few Saturday workshops bound by dates instead of a term.
    const int workshops = std::max(1, spec.classes / 50);
    std::vector<int> workshopPool;
    for (size_t i = 0; i < courses.size(); ++i) {
        const CourseDef& c = courses[i];
        if (c.grade == 0 && !*c.preReqs && c.periods == 1 && std::strcmp(c.roomType, "Gym") != 0)
            workshopPool.push_back(int(i));
    }
    for (int w = 0; w < workshops; ++w)
        plan.workshopCourses.push_back(rng.pick(workshopPool));

    const int termClasses = spec.classes - workshops;
    std::vector<double> weights;
    for (const CourseDef& c : courses)
        weights.push_back(c.weight);
    for (int t = 0; t < int(plan.terms.size()); ++t) {
        // The earlier terms take the remainder: 59 classes over two terms become 30 and 29.
        const int n =
            termClasses / int(plan.terms.size()) + (t < termClasses % int(plan.terms.size()) ? 1 : 0);
        plan.sections.push_back(Apportion(n, weights));
    }

    // Rooms and teachers follow the busiest term's weekly load.
    std::vector<double> typeLoad(RoomTypes().size(), 0), departmentLoad(Departments().size(), 0);
    for (const auto& term : plan.sections) {
        std::vector<double> tl(typeLoad.size(), 0), dl(departmentLoad.size(), 0);
        for (size_t i = 0; i < courses.size(); ++i) {
            // The lookups must not yield -1 here, so every course has to name a known room type
            // and department.
            tl[size_t(RoomTypeIndex(courses[i].roomType))] += term[i] * MeetingLoad(courses[i]);
            dl[size_t(DepartmentIndex(courses[i].department))] += term[i] * MeetingLoad(courses[i]);
        }
        for (size_t i = 0; i < tl.size(); ++i)
            typeLoad[i] = std::max(typeLoad[i], tl[i]);
        for (size_t i = 0; i < dl.size(); ++i)
            departmentLoad[i] = std::max(departmentLoad[i], dl[i]);
    }
    // Lifts a type that only workshops use above zero, so that it can get a room; without one,
    // place() would turn the workshop down. The amount is tiny beside the load of a single
    // section.
    for (int course : plan.workshopCourses)
        typeLoad[size_t(RoomTypeIndex(courses[size_t(course)].roomType))] += 0.01;
    plan.roomsPerType = Apportion(spec.rooms, typeLoad, 1);
    plan.instructorsPerDepartment = Apportion(spec.instructors, departmentLoad, 1);
    return plan;
}

} // namespace qv::demo
