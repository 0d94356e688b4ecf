#pragma once

// The fixed material the demo school is made from: its course catalogue, names, places and
// school day. Nothing here is random; the generator draws from these lists.

#include <QDate>
#include <QTime>
#include <vector>

namespace qv::demo {

struct CourseDef {
    const char* code; // ClassTypes.ClassType
    const char* description;
    int grade;           // 0: open to every grade
    const char* preReqs; // comma list of codes
    const char* department;
    const char* roomType;
    int weight;  // sections relative to other courses
    int periods; // periods per meeting
    double cost; // fee per term
};

const std::vector<CourseDef>& Courses();

struct DepartmentDef {
    const char* code; // Instructors.Department
    const char* name;
    quint32 rgb; // base colour of its courses, 0xRRGGBB
};
const std::vector<DepartmentDef>& Departments();

struct RoomTypeDef {
    const char* name;
    int minCapacity;
    int maxCapacity;
};
const std::vector<RoomTypeDef>& RoomTypes();

struct BuildingDef {
    const char* code;
    const char* description;
    char prefix; // first letter of its room numbers
};
const std::vector<BuildingDef>& Buildings();

// One row of the school day; the time rows of the timetable.
struct PeriodDef {
    QTime start;
    QTime end;
    const char* description;
    bool isBreak;
};
const std::vector<PeriodDef>& SchoolDay();

// Weekly meeting patterns: days text and the bit of each day (Mo = bit 1 … Fr = bit 5).
struct PatternDef {
    const char* days;
    quint8 mask;
    int weight;
};
const std::vector<PatternDef>& Patterns();

struct TermDef {
    const char* id;
    const char* description;
    QDate start;
    QDate end;
};
const std::vector<TermDef>& Terms();

struct HolidayDef {
    QDate date;
    const char* name;
};
const std::vector<HolidayDef>& Holidays();

const std::vector<const char*>& FirstNamesFemale();
const std::vector<const char*>& FirstNamesMale();
const std::vector<const char*>& LastNames();
const std::vector<const char*>& Streets();

struct CityDef {
    const char* city;
    const char* state;
    const char* postalPrefix;
};
const std::vector<CityDef>& Cities();

// The school year the demo data is set in: students of grade 9 were born in this year - 14.
constexpr int kSchoolYear = 2025;
const char* const kMailDomain = "northfield.example";

} // namespace qv::demo
