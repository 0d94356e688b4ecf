/*
 * Holds the tip texts and the small wrap-around arithmetic that decides which one comes up. The
 * functions share no state: a caller takes the size of the list from TipsOfTheDay, placeholder
 * included, passes it as the entries argument to FirstTip for the opening position, and then feeds
 * each result back into NextTip. Because the count includes entry 0, the last usable number is
 * entries - 1. Both functions fall back to 1 for a number outside the range, so a number kept from
 * an earlier run can be passed in unchecked.
 */
#include "core/common/tips.h"

namespace qv {

// Hands out a reference to one list shared by all callers, so a call copies nothing and the
// reference stays usable until static objects are destroyed at program end. The texts are plain
// English as written here; no translation is applied in this function. A tip's number is simply
// its index in the list, so there is no separate table to keep in step when a text is added.
const QStringList& TipsOfTheDay() {
    // Built on the first call and kept from then on; the language guarantees that this happens
    // once even if several threads arrive together. Keep the first element in place: removing it
    // would shift every tip down by one, and the first real tip would land on index 0, which
    // FirstTip and NextTip never return for a list. New texts are best appended, since inserting
    // one in the middle makes a remembered number point to a different tip.
    static const QStringList tips = {
        QStringLiteral("True"),
        QStringLiteral("The Data Manager keeps every list of the school: students, classes, rooms, "
                       "instructors, terms and more. Open it from the Tools menu."),
        QStringLiteral("In the Data Manager, the Detail page shows a whole table as a grid; the other pages "
                       "show one record at a time as a form."),
        QStringLiteral("Changes in a form are saved when you move to another record or press the Post button "
                       "of the navigator."),
        QStringLiteral("The navigator buttons move to the first, previous, next and last record, add and "
                       "delete records, and post or cancel an edit."),
        QStringLiteral("Set up class types first: every class belongs to a class type, and requirements and "
                       "wishes name class types."),
        QStringLiteral("A class meets on the days and at the times you give it; the timetable shows one "
                       "block per class and day."),
        QStringLiteral("Pre-requisites name the class types a student must have passed before he may enroll "
                       "in a class."),
        QStringLiteral("Grades are kept per student and class; a passing grade counts towards the "
                       "pre-requisites of later classes."),
        QStringLiteral("Click a column title in the Data Manager's grid to sort the table by that column."),
        QStringLiteral("SQL files keep queries you run often. Create, edit and execute them from the Data "
                       "Manager's File menu."),
        QStringLiteral("Back up your data regularly from the Data Manager's Records menu. A backup is one "
                       "zip file with every table."),
        QStringLiteral("Restoring a backup replaces the data of the current data folder; make sure nobody "
                       "else is working in it."),
        QStringLiteral("Groups gather students who take the same classes. In group mode, enrollment and the "
                       "timetable work on groups."),
        QStringLiteral("Edit Class Enrollment opens the Class Selector: choose a student on the left and "
                       "move classes between the enrolled and available lists."),
        QStringLiteral(
            "In the Class Selector, double-click a class to see its details, free seats and meeting times."),
        QStringLiteral(
            "The Class Selector checks clashes, free seats and pre-requisites before it saves a schedule."),
        QStringLiteral("Auto Schedule Students finds schedules without clashes from the class types a "
                       "student wishes to take."),
        QStringLiteral("Auto Schedule Students In Bulk reads a list of students and their wished class types "
                       "and enrolls them all in one run."),
        QStringLiteral(
            "Auto Schedule by Requirements creates classes from the requirements you have set up."),
        QStringLiteral("Assign Rooms to Classes and Assign Instructors to Classes fill in the rooms and "
                       "instructors that are free at the class times."),
        QStringLiteral("The schedule filter decides which classes the timetable shows: by student, "
                       "instructor, room, class type, term or date."),
        QStringLiteral(
            "Show All Classes in the View menu switches the filter off for a moment without losing it."),
        QStringLiteral("Find Student (Ctrl+F) shows the timetable of a student; Find Next (F3) moves on to "
                       "the next match."),
        QStringLiteral("Right-click a block of the timetable to delete the class, add a class, or assign it "
                       "to a room or an instructor."),
        QStringLiteral("Drag a block of the timetable to another day or time to move the class; clashes are "
                       "checked before it moves."),
        QStringLiteral("Refresh Schedule (Ctrl+R) rebuilds the timetable from the data, for example after "
                       "another workstation has made changes."),
        QStringLiteral("The Reports command prints schedules, rosters and other lists; every report can be "
                       "previewed first."),
        QStringLiteral(
            "Switched the tips off? Tick \"Show tips at start up\" on the Options dialog to see them again."),
        QStringLiteral("The HTML Schedule Report opens the current timetable in your web browser, ready to "
                       "print or to save."),
        QStringLiteral("Save All PDF Student Schedules writes every student's timetable into one PDF file."),
        QStringLiteral(
            "Export Schedule to CSV writes the timetable as a text file that any spreadsheet opens."),
        QStringLiteral(
            "The timetable can also be saved as an iCalendar file and imported into a calendar program."),
        QStringLiteral("The Data Manager can import students and other records from CSV files; Check only "
                       "lists every problem without changing anything."),
        QStringLiteral(
            "A CSV import runs in one step: when one row cannot be stored, nothing of the file is stored."),
        QStringLiteral("Any table of the Data Manager can be saved as a CSV file from its File menu."),
        QStringLiteral(
            "The Options dialog holds the school's settings: days, class times, terms, mail and display."),
        QStringLiteral("The words student, class, instructor, room and term can be renamed on the Options "
                       "dialog to suit your school."),
        QStringLiteral("Class times are generated from the first time, the last time and the length you give "
                       "on the Options dialog."),
        QStringLiteral("The scheduling type on the Options dialog decides whether classes are planned for "
                       "single students or for groups."),
        QStringLiteral("Terms divide the school year; the filter can show the classes of one term only."),
        QStringLiteral(
            "Re-index the tables from the Data Manager when sorting or searching seems slow or wrong."),
        QStringLiteral("Keep each table well below the size limit of its file: move old terms into a backup "
                       "and delete them."),
        QStringLiteral("Security can be switched on so that every user logs in; the Administrator may change "
                       "everything, a student only his own records."),
        QStringLiteral("Change your password from the File menu after you have logged in."),
        QStringLiteral("With several sites, Open Site in the File menu switches to the data folder of "
                       "another location."),
        QStringLiteral("The mail settings on the Options dialog let the program send notices when a class is "
                       "full, empty or a student drops out."),
        QStringLiteral("Manage Availability shows when an instructor, a room or a student is free."),
        QStringLiteral("Accounts Receivable keeps each student's charges and payments."),
        QStringLiteral("Press F1 in any window to open its help page."),
        QStringLiteral(
            "Choose your language from the Language menu under File; the change takes effect at once."),
    };
    // The size of this list is one more than the number of tips, and that full size is what
    // FirstTip and NextTip expect.
    return tips;
}

// Accepts a remembered number as it stands and brings it into 1 to entries - 1. The result is an
// index that exists only if entries is at least 2; for an empty list or one with just the
// placeholder it is still 1, so the caller needs a list with a real tip.
int FirstTip(int startingTip, int entries) {
    // With 50 entries, 49 stays 49, while 50, 0 and -3 all become 1. The comparison is >= because
    // index 50 would already lie past the end of such a list.
    return (startingTip <= 0 || startingTip >= entries) ? 1 : startingTip;
}

// Moves one step and wraps round, so repeated calls visit every tip before one comes again. It
// does not rely on FirstTip having been called: a current value out of range also leads back to 1,
// and a current of 0 gives 1 by plain addition.
int NextTip(int current, int entries) {
    // The addition is done in the wider type because adding 1 to the largest int would overflow,
    // which is undefined for signed numbers. Here 2147483647 becomes 2147483648, which is not
    // below any int count and so wraps to 1.
    const long long next = (long long)current + 1;
    // With 50 entries, 48 gives 49, and 49 gives 50, which wraps to 1. The second test catches
    // negative input: -5 gives -4 and so 1. The cast loses nothing, since at that point next is
    // positive and below entries, itself an int.
    return (next >= entries || next <= 0) ? 1 : int(next);
}

} // namespace qv
