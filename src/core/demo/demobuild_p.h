#pragma once

// The steps of building the demo school, shared between its source files.

#include "core/demo/democatalog.h"
#include "core/demo/demomodel.h"
#include "core/demo/demorandom.h"

#include <vector>

namespace qv::demo {

struct Plan {
    std::vector<TermDef> terms;
    std::vector<std::vector<int>> sections; // [term][course] classes to place
    std::vector<int> workshopCourses;       // one entry per workshop (dated, on Saturdays)
    std::vector<int> roomsPerType;          // [room type]
    std::vector<int> instructorsPerDepartment;
};

int CourseIndex(const char* code);
int DepartmentIndex(const char* code);
int RoomTypeIndex(const char* name);
// Teaching periods (indices into SchoolDay()) in order.
const std::vector<int>& TeachingPeriods();

Plan MakePlan(const DemoSizeSpec& spec, DemoRandom& rng);
void BuildRooms(School& school, const Plan& plan, DemoRandom& rng);
void BuildInstructors(School& school, const Plan& plan, DemoRandom& rng);
void PlaceClasses(School& school, const Plan& plan, DemoRandom& rng);
void BuildStudents(School& school, DemoRandom& rng);
void EnrollStudents(School& school, const Plan& plan, DemoRandom& rng);
void BuildRecords(School& school, const Plan& plan, DemoRandom& rng);

// How strongly students ask for a course: the courses of their own grade come first.
int Demand(int course);
// The student's grade allows the course, its prerequisites are completed and it is not.
bool Eligible(const Student& s, int course);
// The wish list a newcomer can hand to the bulk scheduler: for each student, up to six courses
// with classes that the student may take and is not taking yet, one CSV line per student.
QStringList WishLines(const School& school, DemoRandom& rng);

Address MakeAddress(DemoRandom& rng);
QString PersonName(DemoRandom& rng, bool female);

} // namespace qv::demo
