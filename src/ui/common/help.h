#pragma once

#include <QString>

namespace qv {

// Help contexts of the windows; each opens its own page of the help pages.
enum HelpContext : int {
    HelpDataViews = 35,
    HelpMainWindow = 130,
    HelpClassSelector = 140,
    HelpSelectSchedule = 150,
    HelpScheduleFilter = 160,
    HelpFindStudent = 170,
    HelpReporting = 180,
    HelpGradeBook = 195,
    HelpAccountsReceivable = 205,
    HelpAttendance = 207,
    HelpManageAvailability = 209,
    HelpCommonQuestions = 220,
    // The options dialog and its pages.
    HelpOptions = 240,
    HelpOptionsGeneral = 250,
    HelpOptionsSchedule = 260,
    HelpOptionsSites = 280,
    HelpOptionsData = 290,
    HelpOptionsTerms = 300,
    HelpOptionsMail = 310,
    HelpChangePassword = 312,
    HelpCustomReporting = 315,
    // The report designer's manual: our own page on templates (no context of its own elsewhere).
    HelpReportDesigner = 10180,
    HelpLogin = 347,
};

// The help pages ship inside the program and are written out to a folder of their own on first
// use, so the desktop's browser can show them and follow their links.
// Returns the local file of a page ("index.html"), written out when needed; empty on failure.
QString HelpPageFile(const QString& page);
// The page of a help context; the contents page for an unknown context.
QString HelpPageForContext(int context);

// Open a page in the desktop's browser; a failure is reported in a "Launch Error" box.
bool ShowHelpContents();
bool ShowHelpSearch();
bool ShowHelpContext(int context);

} // namespace qv
