/*
 * Checks the nine-line description of a class, whose labels follow the configured terms, and the
 * message box that shows it.
 */
#include "enrollfixture.h"
#include "core/enrollment/classinfo.h"
#include "scriptedprompter.h"

using namespace qv;
using ClassInfo = qvtest::EnrollTest;

TEST_F(ClassInfo, ShowsNineLines) {
    sql("INSERT INTO Classes (Class, Description, Room, StartTime, EndTime, Days, Instructor, Term, "
        "Capacity, "
        "Notes) VALUES ('BIO1', 'Biology', 'Lab', '13:30:00', '15:00:00', 'Mo,We', 'Ross', 'F24', 18, "
        "'Goggles')");
    // Only these four labels can be renamed; start, end, days, capacity and notes keep fixed ones.
    cfg->ClassTerm = "Course";
    cfg->RoomTerm = "Hall";
    cfg->InstructorTerm = "Teacher";
    cfg->TermTerm = "Semester";
    const QString expected =
        "Course: BIO1 Biology\r\nHall: Lab\r\nStart time: 13:30\r\nEnd time: 15:00\r\n"
        "Days: Mo,We\r\nTeacher: Ross\r\nSemester: F24\r\nCapacity: 18\r\nNotes: Goggles";
    EXPECT_EQ(ClassInfoText(*dm, "BIO1"), expected);

    qvtest::PrompterScope p;
    ShowClassInfo(*dm, "BIO1");
    // An unknown class shows no box, so two calls leave one.
    ShowClassInfo(*dm, "Nowhere");
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].caption, "Information");
    EXPECT_EQ(p->boxes()[0].text, expected);
}
