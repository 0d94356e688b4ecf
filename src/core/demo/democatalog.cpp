/*
 * Holds the fixed catalog from which the demo school is built: courses, departments, rooms, the
 * calendar, and names and addresses. Each function builds its table on the first call and returns
 * a reference to that same constant table for the rest of the run. The tables refer to one another
 * by text, so a code or room type must be spelled alike wherever it appears. Other code also
 * refers to rows by index, so the order of rows matters as well as their content.
 */
#include "core/demo/democatalog.h"

namespace qv::demo {

// A prerequisite is the code of another course, at most one per row, and it stands above the
// course that needs it. Chains follow from that: CALC (grade 12) needs ALG2 (11), which needs GEOM
// (10), which needs ALG1 (9). Where both courses name a grade, the prerequisite's is lower; keep
// it so, or a student could not have completed it in time. Rows without a grade of their own carry
// 0. Every course in a Lab room takes 2 periods, but an Art room does not imply that: PHOTO takes
// 1.
const std::vector<CourseDef>& Courses() {
    // code, description, grade, prerequisites, department, room type, weight, periods, fee
    static const std::vector<CourseDef> courses{
        {"ENG9", "English 9", 9, "", "ENG", "Classroom", 4, 1, 0},
        {"ENG10", "English 10", 10, "ENG9", "ENG", "Classroom", 4, 1, 0},
        {"ENG11", "American Literature", 11, "ENG10", "ENG", "Classroom", 4, 1, 0},
        {"ENG12", "British Literature", 12, "ENG11", "ENG", "Classroom", 4, 1, 0},
        {"CREWRI", "Creative Writing", 0, "ENG9", "ENG", "Classroom", 1, 1, 0},
        {"JOURN", "Journalism", 0, "ENG10", "ENG", "Computer", 1, 1, 15},
        {"ALG1", "Algebra I", 9, "", "MATH", "Classroom", 4, 1, 0},
        {"GEOM", "Geometry", 10, "ALG1", "MATH", "Classroom", 4, 1, 0},
        {"ALG2", "Algebra II", 11, "GEOM", "MATH", "Classroom", 4, 1, 0},
        {"PRECALC", "Precalculus", 12, "ALG2", "MATH", "Classroom", 3, 1, 0},
        {"CALC", "Calculus", 12, "ALG2", "MATH", "Classroom", 1, 1, 0},
        {"STATS", "Statistics", 0, "ALG1", "MATH", "Computer", 1, 1, 0},
        {"BIO", "Biology", 9, "", "SCI", "Lab", 4, 2, 30},
        {"CHEM", "Chemistry", 10, "BIO", "SCI", "Lab", 4, 2, 40},
        {"PHYS", "Physics", 11, "CHEM", "SCI", "Lab", 3, 2, 35},
        {"ENVSCI", "Environmental Science", 12, "BIO", "SCI", "Lab", 3, 2, 25},
        {"ANATOMY", "Anatomy and Physiology", 0, "BIO", "SCI", "Lab", 1, 2, 45},
        {"WHIST", "World History", 9, "", "HIST", "Classroom", 4, 1, 0},
        {"USHIST", "U.S. History", 10, "", "HIST", "Classroom", 4, 1, 0},
        {"GOV", "Government", 11, "", "HIST", "Classroom", 4, 1, 0},
        {"ECON", "Economics", 12, "", "HIST", "Classroom", 4, 1, 0},
        {"PSYCH", "Psychology", 0, "", "HIST", "Classroom", 1, 1, 0},
        {"SPAN1", "Spanish I", 0, "", "LANG", "Classroom", 3, 1, 10},
        {"SPAN2", "Spanish II", 0, "SPAN1", "LANG", "Classroom", 2, 1, 10},
        {"SPAN3", "Spanish III", 0, "SPAN2", "LANG", "Classroom", 1, 1, 10},
        {"FREN1", "French I", 0, "", "LANG", "Classroom", 2, 1, 10},
        {"FREN2", "French II", 0, "FREN1", "LANG", "Classroom", 1, 1, 10},
        {"FREN3", "French III", 0, "FREN2", "LANG", "Classroom", 1, 1, 10},
        {"ART1", "Drawing and Painting", 0, "", "ART", "Art", 2, 2, 40},
        {"ART2", "Advanced Studio Art", 0, "ART1", "ART", "Art", 1, 2, 55},
        {"PHOTO", "Photography", 0, "", "ART", "Art", 1, 1, 60},
        {"CHOIR", "Concert Choir", 0, "", "MUS", "Music", 1, 1, 20},
        {"BAND", "Concert Band", 0, "", "MUS", "Music", 1, 1, 75},
        {"ORCH", "Orchestra", 0, "", "MUS", "Music", 1, 1, 75},
        {"PE9", "Physical Education 9", 9, "", "PE", "Gym", 3, 1, 0},
        {"PE10", "Physical Education 10", 10, "PE9", "PE", "Gym", 3, 1, 0},
        {"HEALTH", "Health", 0, "", "PE", "Classroom", 1, 1, 0},
        {"WEIGHTS", "Strength Training", 0, "PE9", "PE", "Gym", 1, 1, 0},
        {"CS1", "Intro to Programming", 0, "", "TECH", "Computer", 2, 1, 25},
        {"CS2", "Data Structures", 0, "CS1", "TECH", "Computer", 1, 1, 25},
        {"WEBDES", "Web Design", 0, "", "TECH", "Computer", 1, 1, 25},
        {"ROBOT", "Robotics", 0, "CS1", "TECH", "Lab", 1, 2, 80},
        {"ACCT", "Accounting", 0, "ALG1", "BUS", "Computer", 1, 1, 0},
        {"MKTG", "Marketing", 0, "", "BUS", "Classroom", 1, 1, 0},
    };
    return courses;
}

// Covers every department code used in Courses(); a course with a new code needs a row here too.
// The code and the displayed name can differ, as with HIST, shown as "Social Studies".
const std::vector<DepartmentDef>& Departments() {
    static const std::vector<DepartmentDef> departments{
        {"ENG", "English", 0x6FA8DC},
        {"MATH", "Mathematics", 0x93C47D},
        {"SCI", "Science", 0xF6B26B},
        {"HIST", "Social Studies", 0xC27BA0},
        {"LANG", "World Languages", 0xFFD966},
        {"ART", "Visual Arts", 0xE06666},
        {"MUS", "Music", 0x8E7CC3},
        {"PE", "Physical Education", 0x76A5AF},
        {"TECH", "Technology", 0x9FC5E8},
        {"BUS", "Business", 0xB6D7A8},
    };
    return departments;
}

// The names are the room types that Courses() asks for, and each of the six is used by at least
// one course. The two numbers run from low to high in every row, such as 24 and 36 for a
// Classroom.
const std::vector<RoomTypeDef>& RoomTypes() {
    static const std::vector<RoomTypeDef> types{
        {"Classroom", 24, 36}, {"Lab", 20, 28},   {"Computer", 20, 30},
        {"Art", 18, 26},       {"Music", 30, 60}, {"Gym", 40, 80},
    };
    return types;
}

// The letters are all different, which is why some are not initials: South Hall has H because S
// belongs to the Science Wing, and the Annex has X because A belongs to the Arts Center. A new
// building needs an unused letter. The length of this list is also the upper limit BuildSchool()
// puts on the number of buildings.
const std::vector<BuildingDef>& Buildings() {
    static const std::vector<BuildingDef> buildings{
        {"MAIN", "Main Building", 'M'},     {"SCI", "Science Wing", 'S'},  {"ARTS", "Arts Center", 'A'},
        {"NORTH", "North Hall", 'N'},       {"SOUTH", "South Hall", 'H'},  {"EAST", "East Hall", 'E'},
        {"WEST", "West Hall", 'W'},         {"ANNEX", "Annex", 'X'},       {"LIB", "Library Wing", 'L'},
        {"TECH", "Technology Center", 'T'}, {"FIELD", "Field House", 'F'}, {"CMNS", "Commons", 'C'},
    };
    return buildings;
}

// The rows run without gaps from 8:00 to 17:00, each starting when the one before ends. Breaks
// take up indices too, so an index is not a period number: the teaching rows are 0, 1, 3, 4, 6, 7,
// 8 and 9, and "Period 5" is at index 6. Neighbouring periods are not always back to back: the
// morning break lies between Period 2 and Period 3, and lunch between Period 4 and Period 5.
const std::vector<PeriodDef>& SchoolDay() {
    static const std::vector<PeriodDef> day{
        {QTime(8, 0), QTime(9, 0), "Period 1", false},
        {QTime(9, 0), QTime(10, 0), "Period 2", false},
        {QTime(10, 0), QTime(10, 15), "Morning break", true},
        {QTime(10, 15), QTime(11, 15), "Period 3", false},
        {QTime(11, 15), QTime(12, 15), "Period 4", false},
        {QTime(12, 15), QTime(13, 0), "Lunch", true},
        {QTime(13, 0), QTime(14, 0), "Period 5", false},
        {QTime(14, 0), QTime(15, 0), "Period 6", false},
        {QTime(15, 0), QTime(16, 0), "Period 7", false},
        {QTime(16, 0), QTime(17, 0), "Period 8", false},
    };
    return day;
}

// The mask repeats the day list as bits: Mo 0x02, Tu 0x04, We 0x08, Th 0x10, Fr 0x20. "Mo,We,Fr"
// is thus 0x02 + 0x08 + 0x20 = 0x2A, and "Tu,Th" is 0x04 + 0x10 = 0x14. Change the text and the
// mask together, or the two will name different days.
const std::vector<PatternDef>& Patterns() {
    static const std::vector<PatternDef> patterns{
        {"Mo,Tu,We,Th,Fr", 0x3E, 3},
        {"Mo,We,Fr", 0x2A, 4},
        {"Tu,Th", 0x14, 4},
        {"Mo,We", 0x0A, 2},
    };
    return patterns;
}

// In date order and without overlap: the first term ends on 19 December and the next starts on 12
// January. When the dates move, Holidays() has to move with them, since its dates are written out
// separately.
const std::vector<TermDef>& Terms() {
    static const std::vector<TermDef> terms{
        {"F25", "Fall 2025", QDate(2025, 9, 2), QDate(2025, 12, 19)},
        {"S26", "Spring 2026", QDate(2026, 1, 12), QDate(2026, 5, 22)},
    };
    return terms;
}

// A row covers a single date, so a longer break needs one row per day, as Thanksgiving has for 27
// and 28 November. The dates ascend, and all fall on weekdays. Some lie outside both terms: 1
// September 2025 is the day before the fall term starts, and 25 May 2026 comes after the spring
// term ends. Code that uses the list must therefore not assume that a holiday belongs to a term.
const std::vector<HolidayDef>& Holidays() {
    static const std::vector<HolidayDef> holidays{
        {QDate(2025, 9, 1), "Labor Day"},
        {QDate(2025, 10, 13), "Staff Development Day"},
        {QDate(2025, 11, 11), "Veterans Day"},
        {QDate(2025, 11, 27), "Thanksgiving"},
        {QDate(2025, 11, 28), "Thanksgiving Break"},
        {QDate(2025, 12, 22), "Winter Break"},
        {QDate(2026, 1, 1), "New Year's Day"},
        {QDate(2026, 1, 19), "Martin Luther King Jr. Day"},
        {QDate(2026, 2, 16), "Presidents' Day"},
        {QDate(2026, 3, 30), "Spring Break"},
        {QDate(2026, 5, 25), "Memorial Day"},
    };
    return holidays;
}

// 40 names, which with the 60 in LastNames() give 40 * 60 = 2,400 different full names. A larger
// group must contain namesakes, so a full name cannot serve as a key.
const std::vector<const char*>& FirstNamesFemale() {
    static const std::vector<const char*> names{
        "Olivia", "Emma",     "Ava",      "Sophia", "Isabella", "Mia",    "Amelia", "Harper",
        "Evelyn", "Abigail",  "Emily",    "Ella",   "Camila",   "Luna",   "Sofia",  "Avery",
        "Mila",   "Aria",     "Scarlett", "Layla",  "Chloe",    "Nora",   "Hazel",  "Zoey",
        "Riley",  "Victoria", "Lily",     "Aurora", "Grace",    "Priya",  "Mei",    "Fatima",
        "Amara",  "Ingrid",   "Lucia",    "Noor",   "Yuki",     "Keisha", "Elena",  "Hannah",
    };
    return names;
}

// Also 40 names, so this list gives another 2,400 combinations with LastNames().
const std::vector<const char*>& FirstNamesMale() {
    static const std::vector<const char*> names{
        "Liam",    "Noah",     "Oliver",    "Elijah",  "James",     "William", "Benjamin", "Lucas",
        "Henry",   "Theodore", "Jack",      "Levi",    "Alexander", "Jackson", "Mateo",    "Daniel",
        "Michael", "Mason",    "Sebastian", "Ethan",   "Logan",     "Owen",    "Samuel",   "Jacob",
        "Asher",   "Aiden",    "John",      "Joseph",  "Wyatt",     "David",   "Arjun",    "Wei",
        "Omar",    "Kwame",    "Diego",     "Hiroshi", "Tariq",     "Marcus",  "Andrei",   "Caleb",
    };
    return names;
}

// Shared by both first-name lists. "Jackson" is also a male first name, so the same word can turn
// up in either part of a name.
const std::vector<const char*>& LastNames() {
    static const std::vector<const char*> names{
        "Smith",     "Johnson",  "Williams",  "Brown",   "Jones",    "Garcia",   "Miller",   "Davis",
        "Rodriguez", "Martinez", "Hernandez", "Lopez",   "Gonzalez", "Wilson",   "Anderson", "Thomas",
        "Taylor",    "Moore",    "Jackson",   "Martin",  "Lee",      "Perez",    "Thompson", "White",
        "Harris",    "Sanchez",  "Clark",     "Ramirez", "Lewis",    "Robinson", "Walker",   "Young",
        "Allen",     "King",     "Wright",    "Scott",   "Torres",   "Nguyen",   "Hill",     "Flores",
        "Green",     "Adams",    "Nelson",    "Baker",   "Hall",     "Rivera",   "Campbell", "Mitchell",
        "Carter",    "Roberts",  "Patel",     "Kim",     "Chen",     "Okafor",   "Novak",    "Haddad",
        "Schmidt",   "Kowalski", "Silva",     "Tanaka",
    };
    return names;
}

// Street names only; a house number has to be added by whoever composes the address.
const std::vector<const char*>& Streets() {
    static const std::vector<const char*> streets{
        "Oak St",      "Maple Ave",    "Cedar Ln",   "Pine St",   "Elm St",    "Birch Rd",     "Willow Way",
        "Lakeview Dr", "Hillcrest Rd", "Park Ave",   "Main St",   "River Rd",  "Sunset Blvd",  "Meadow Ln",
        "Church St",   "Mill Rd",      "Orchard Ct", "Forest Dr", "Spring St", "Highland Ave",
    };
    return streets;
}

// The last field has three digits, so it is not a complete five-digit ZIP code by itself. It is
// text, like the state, and can be extended by appending digits.
const std::vector<CityDef>& Cities() {
    static const std::vector<CityDef> cities{
        {"Northfield", "MN", "550"}, {"Dundas", "MN", "550"},     {"Faribault", "MN", "550"},
        {"Lonsdale", "MN", "550"},   {"Farmington", "MN", "550"}, {"Lakeville", "MN", "550"},
    };
    return cities;
}

} // namespace qv::demo
