/*
 * Builds the whole demo school in memory by running the build steps in a fixed order on one
 * School. A Plan is made first and passed to the steps that need it, while the school itself
 * carries results from one step to the next: rooms and instructors, then classes, students,
 * enrolments and records.
 */
#include "core/common/progress.h"
#include "core/demo/demobuild_p.h"

namespace qv::demo {

// The root seed mixes in the size: seed 5 with size value 2 gives 5 * 4 + 2 = 22. A null progress
// is allowed.
School BuildSchool(DemoSize size, quint64 seed, Progress* progress) {
    School school;
    school.size = size;
    school.spec = DemoSizeSpecOf(size);
    // Each part draws from its own stream, so a change in one part leaves the others as they were.
    DemoRandom root(seed * 4 + quint64(size));
    Plan plan;
    {
        DemoRandom rng = root.fork(1);
        plan = MakePlan(school.spec, rng);
    }
    school.terms = int(plan.terms.size());
    // The catalog has 12 buildings, so a spec asking for 15 gets 12.
    school.buildings = std::min(school.spec.buildings, int(Buildings().size()));
    // Runs before the work it names. The five calls raise the value by 5 in total; the range is
    // left to the caller.
    auto step = [&](const char* text) {
        if (!progress) return;
        progress->setText(QString::fromLatin1(text));
        progress->setValue(progress->value() + 1);
    };
    step("Rooms and instructors");
    DemoRandom rooms = root.fork(2), teachers = root.fork(3), placing = root.fork(4), students = root.fork(5),
               enrolling = root.fork(6), records = root.fork(7);
    BuildRooms(school, plan, rooms);
    BuildInstructors(school, plan, teachers);
    step("Placing classes");
    PlaceClasses(school, plan, placing);
    step("Students");
    BuildStudents(school, students);
    step("Enrolling students");
    EnrollStudents(school, plan, enrolling);
    step("Attendance, grades and notes");
    BuildRecords(school, plan, records);
    return school;
}

} // namespace qv::demo
