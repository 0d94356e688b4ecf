/*
 * Drives a real TfrmMain in-process and reads the effects back from action states, recorded
 * launcher URLs, recorded prompts and ini files on disk. Most cases share a fixture that builds a
 * window on a private configuration; cases whose files or settings must exist before the window is
 * constructed create both themselves. Commands are fired through runCommand or through simulated
 * clicks and keys, so menu entries and toolbar buttons take the same path as in use. Modal dialogs
 * block that call, so their answers have to be queued beforehand.
 */
#include "configscope.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "qtprinters.h"
#include "recordinglauncher.h"
#include "scriptedprompter.h"
#include "tempfolder.h"
#include "ui/scheduling/plannerwidget.h"
#include "ui/shell/fMain.h"
#include "ui/shell/fMainCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Help pages are written under the test-mode cache folder, never the user's.
[[maybe_unused]] const bool testPaths = (QStandardPaths::setTestModeEnabled(true), true);

// The configuration is declared before the window because members are constructed in order and
// destroyed in reverse, so it is in place while the window is built and still there when the
// window goes. Each test gets a fresh pair.
class MainWindow : public ::testing::Test {
protected:
    qvtest::ConfigScope config;
    TfrmMain w;
};

// Returns the texts in menu order with their ampersands kept, so callers see exactly what the
// action holds.
QStringList captions(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << a->text();
    return out;
}

// Creates an empty file, or truncates an existing one. The ASSERT returns from this helper only,
// so a failure is recorded but the calling test carries on.
void touch(const QString& file) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
}

// Separators and hidden entries are included, because actions() returns them as well. The header
// must own a submenu, since menu() is dereferenced unchecked.
QStringList itemNames(QAction* header) {
    QStringList names;
    for (QAction* a : header->menu()->actions())
        names << a->objectName();
    return names;
}

// Answers the next modal QInputDialog with a text (or cancels it with an empty one).
void answerInputDialog(const QString& text) {
    // The zero timer cannot fire until an event loop runs, and the next one to run is the dialog's
    // own inside exec(). Call this helper before the command that opens the dialog; called
    // afterwards, it would never be reached, as the command blocks until the dialog closes.
    QTimer::singleShot(0, [text] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // This ends only the lambda. Without an input dialog on top, nothing is answered and the
        // failure is recorded.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Enter Message");
        EXPECT_EQ(dialog->labelText(), "What is the query or comment you would like to send?");
        // Empty text stands for Cancel, so this helper cannot express accepting an empty message.
        if (text.isEmpty()) {
            dialog->reject();
        } else {
            dialog->setTextValue(text);
            dialog->accept();
        }
    });
}

} // namespace

TEST_F(MainWindow, MenuCaptionsAndShortcuts) {
    struct Row {
        const char* name;
        const char* caption;
        const char* keys;
    };
    // Captions are compared with their mnemonic ampersands, so moving one to another letter fails
    // the test even though the visible wording is unchanged. An empty key string gives an empty
    // QKeySequence, which means those rows assert that the command has no shortcut.
    const Row rows[] = {
        {"File1", "&File", ""},
        {"ExportScheduletoCSV1", "&Export Schedule to CSV", ""},
        {"ExportScheduletoHTML1", "Export Schedule to &HTML", ""},
        {"ExportScheduletoPDF1", "Export Schedule to &PDF", ""},
        {"ExportScheduletoiCalendar1", "Export Schedule to i&Calendar", ""},
        {"Login1", "L&ogin", ""},
        {"Logout1", "Logo&ut", ""},
        {"Language2", "&Language", ""},
        {"Exit1", "E&xit", ""},
        {"FindStudent1", "&Find Student", "Ctrl+F"},
        {"FindNext1", "Find &Next", "F3"},
        {"Filters1", "&Filters", "Ctrl+Alt+F"},
        {"ShowAllClasses1", "Show &All Classes", ""},
        {"Reports1", "&Reports", "Alt+R"},
        {"PrintAllScheduleReports1", "Print A&ll Student Schedules", ""},
        {"PrintScheduleReport1", "&Print Schedule Report", ""},
        {"SheduleHTMLReport1", "&HTML Schedule Report", ""},
        {"SaveAllHTMLScheduleReports1", "Save All HT&ML Student Schedules", ""},
        {"SaveAllPDFScheduleReports1", "Save All PDF Student Sched&ules", ""},
        {"RefreshSchedule1", "Refresh &Schedule", "Ctrl+R"},
        {"DataManager1", "Data &Manager", ""},
        {"AddClasses1", "Edit Cl&ass Enrollment", "Ctrl+A"},
        {"AutoSchedulebyRequirements1", "Auto Schedule by Re&quirements", ""},
        {"ManageAvailability1", "Manage A&vailability", ""},
        {"Index1", "&Quorvin Help", ""},
        {"Search1", "&Keyword Search", ""},
        {"EmailFeedback1", "Email &Feedback", ""},
        {"CheckforNewVersion1", "Check for New &Version", ""},
        {"Deleteclass1", "&Delete class", ""},
        {"Assigntoinstructor1", "Assign to &instructor", ""},
    };
    for (const Row& row : rows) {
        // Looked up by object name, which stays the same when a translation changes the caption. A
        // missing name stops the whole test, because the lines below dereference the action.
        QAction* a = w.command(row.name);
        ASSERT_NE(a, nullptr) << row.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(row.caption)) << row.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(row.keys))) << row.name;
    }
    // Object names fix both the set of top-level menus and their order from left to right.
    QStringList top;
    for (QAction* a : w.menuBar()->actions())
        top << a->objectName();
    EXPECT_EQ(top, QStringList({"File1", "Search2", "View1", "Tools1", "Help1"}));
    // The N entries are separators with names of their own, so this pins the grouping of the menu
    // as well as its commands.
    EXPECT_EQ(itemNames(w.File1),
              QStringList({"ExportScheduletoCSV1", "ExportScheduletoHTML1", "ExportScheduletoPDF1",
                           "ExportScheduletoiCalendar1", "N9", "Login1", "Logout1", "ChangePassword1", "N1",
                           "OpenSite1", "N7", "Language2", "N11", "Exit1"}));
    EXPECT_EQ(itemNames(w.Help1),
              QStringList({"Index1", "Secondary1", "Search1", "CommonQuestions1", "N4", "EmailFeedback1",
                           "N8", "CheckforNewVersion1", "N2", "About1"}));
    // These counts take in separators and hidden actions too, so adding either kind to the menu
    // changes the number.
    EXPECT_EQ(w.Tools1->menu()->actions().size(), 13);
    EXPECT_EQ(w.View1->menu()->actions().size(), 14);
    EXPECT_TRUE(w.N9->isSeparator());
}

TEST_F(MainWindow, HiddenItemsAtCreation) {
    EXPECT_FALSE(w.Roster1->isVisible());
    EXPECT_FALSE(w.DailySchedule1->isVisible());
    EXPECT_FALSE(w.Secondary1->isVisible());
    EXPECT_FALSE(w.N1->isVisible()) << "security is off";
    EXPECT_TRUE(w.ShowAllClasses1->isCheckable());
    EXPECT_FALSE(w.ShowAllClasses1->isChecked());
    // The window has not been shown, so isVisible() would be false for every child widget.
    // isVisibleTo(&w) asks instead whether the child would appear if the window did.
    EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w));
    EXPECT_FALSE(w.StringAlignGrid1->isVisibleTo(&w));
    EXPECT_EQ(w.StringAlignGrid1->columnCount(), 9);
    EXPECT_EQ(w.StringAlignGrid1->rowCount(), 48);
    EXPECT_EQ(w.GridFixedColsWidth, 102);
    EXPECT_EQ(w.ProgressBar1->maximum(), 100);
    // QTimer counts in milliseconds, so this is one minute. The timer already runs once the window
    // is constructed, without it being shown.
    EXPECT_EQ(w.TrimMemoryTimer->interval(), 60000);
    EXPECT_TRUE(w.TrimMemoryTimer->isActive());
}

TEST_F(MainWindow, CommandsWithoutTheirWindowAreDisabled) {
    // The roster and the daily schedule have no window of their own (and are never shown).
    for (const char* name : {"Roster1", "DailySchedule1"}) {
        QAction* a = w.command(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->isEnabled()) << name;
        // A disabled command is refused, and runCommand reports that by returning false.
        EXPECT_FALSE(w.runCommand(a)) << name;
    }
    // Menu commands and their toolbar buttons are listed separately because each is an action with
    // its own name and enabled state. Every name must exist, as the lookup result is used
    // directly.
    for (const char* name : {"Exit1",
                             "About1",
                             "CheckforNewVersion1",
                             "ExportScheduletoCSV1",
                             "Index1",
                             "CommonQuestions1",
                             "EmailFeedback1",
                             "ShowAllClasses1",
                             "RefreshSchedule1",
                             "tbtRefresh",
                             "tbnHelp",
                             "Filters1",
                             "btnFilter",
                             "FindStudent1",
                             "btnFind",
                             "FindNext1",
                             "btnFindNext",
                             "AddClasses1",
                             "btnAddClass",
                             "DataManager1",
                             "btnData",
                             "Options1",
                             "btnConfig",
                             "Editclass1",
                             "AutoSchedulebyRequirements1",
                             "AutoSchedule1",
                             "btnAutoSchedule",
                             "AutoScheduleStudentsInBulk1",
                             "AssignRoomstoClasses1",
                             "AssignInstructorstoClasses1",
                             "AssignStudentstoGroups1",
                             "StudentGradebook1",
                             "ManageAttendance1",
                             "AccountsReceivable1",
                             "Reports1",
                             "btnReport"})
        EXPECT_TRUE(w.command(name)->isEnabled()) << name;

    // A window that lands plugs its handler and its command comes alive.
    int runs = 0;
    // The window is the parent and deletes the action, so the test does not.
    auto* later = new QAction(QStringLiteral("&Later"), &w);
    later->setObjectName(QStringLiteral("Later1"));
    // Plugging an empty handler disables the command; plugging a callable one enables it. The same
    // call therefore serves to attach and to detach.
    w.plugCommand(later, {});
    EXPECT_FALSE(later->isEnabled());
    // The handler refers to the local counter, so the command must not be run after the test body
    // ends.
    w.plugCommand(later, [&] { ++runs; });
    EXPECT_TRUE(later->isEnabled());
    EXPECT_TRUE(w.runCommand(later));
    EXPECT_EQ(runs, 1);
    // Restarted so that the toolbar part below can be counted by itself.
    runs = 0;

    // A toolbar button follows its menu command's handler.
    w.plugCommand(w.Options1, {});
    // Only the menu command is replugged here. Its button must change along with it, although no
    // handler was given to the button.
    EXPECT_FALSE(w.Options1->isEnabled());
    EXPECT_FALSE(w.btnConfig->isEnabled());
    w.plugCommand(w.Options1, [&] { ++runs; });
    EXPECT_TRUE(w.btnConfig->isEnabled());
    // Clicks the actual tool button that the toolbar made for the action, so the route from button
    // to menu command's handler is exercised and not just the enabled state.
    QTest::mouseClick(w.ToolBar1->widgetForAction(w.btnConfig), Qt::LeftButton);
    EXPECT_TRUE(w.runCommand(w.Options1));
    // One run came from the click and one from runCommand on the menu command.
    EXPECT_EQ(runs, 2);
}

TEST_F(MainWindow, AdministratorCommandsFollowTheRights) {
    QList<QAction*> adminCommands = {w.DataManager1,
                                     w.Options1,
                                     w.AssignRoomstoClasses1,
                                     w.AssignInstructorstoClasses1,
                                     w.AssignStudentstoGroups1,
                                     w.AutoSchedulebyRequirements1};
    // A plugged handler is a condition for being enabled. Giving each command one that does
    // nothing leaves the rights as the only thing that can switch it off below.
    for (QAction* a : adminCommands + QList<QAction*>{w.AddClasses1, w.Login1, w.Logout1, w.ChangePassword1})
        w.plugCommand(a, [] {});
    // Added after the plugging loop because the buttons follow their menu commands; they only need
    // to be checked, not plugged.
    adminCommands << w.btnData << w.btnConfig;

    struct Case {
        const char* who;
        bool securityOn, loggedIn, admin;
        bool login, logout;
    };
    // Login is expected with security on and nobody logged in, logout with security on and
    // somebody logged in. With security off both are false, yet administrator rights are still
    // granted, as the first row shows.
    const Case cases[] = {
        {"security off", false, false, true, false, false},
        {"administrator logged in", true, true, true, false, true},
        {"student logged in", true, true, false, false, true},
        {"nobody logged in", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        // One window passes through all rows in turn, so the third row also proves that the rights
        // granted by the second are taken away again.
        w.ApplyRights(c.securityOn, c.loggedIn, c.admin);
        for (QAction* a : adminCommands)
            EXPECT_EQ(a->isEnabled(), c.admin) << c.who << ": " << a->objectName().toStdString();
        // Class enrollment is open in every row, including the one where nobody is logged in, so
        // it must not join the administrator list.
        EXPECT_TRUE(w.AddClasses1->isEnabled()) << c.who;
        EXPECT_TRUE(w.btnAddClass->isEnabled()) << c.who;
        EXPECT_EQ(w.Login1->isEnabled(), c.login) << c.who;
        EXPECT_EQ(w.Logout1->isEnabled(), c.logout) << c.who;
        // Changing a password needs a logged-in user, hence the same expectation as for logout.
        EXPECT_EQ(w.ChangePassword1->isEnabled(), c.logout) << c.who;
        // The separator belongs to the login group and shows only while security is on.
        EXPECT_EQ(w.N1->isVisible(), c.securityOn) << c.who;
    }
}

TEST_F(MainWindow, AllowedFlagGatesAPluggedCommand) {
    // Being enabled takes both a handler and permission. The handler stays plugged throughout, so
    // withdrawing and restoring permission is what moves the state, and restoring it needs no
    // second plugCommand.
    w.plugCommand(w.Deleteclass1, [] {});
    EXPECT_TRUE(w.Deleteclass1->isEnabled());
    w.setCommandAllowed(w.Deleteclass1, false);
    EXPECT_FALSE(w.Deleteclass1->isEnabled());
    w.setCommandAllowed(w.Deleteclass1, true);
    EXPECT_TRUE(w.Deleteclass1->isEnabled());
}

TEST_F(MainWindow, ThreeStatusPanels) {
    // These are minimum widths, so a longer text may still make a panel wider.
    const int widths[] = {200, 100, 50};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.statusPanelLabel(i)->minimumWidth(), widths[i]);
    // Valid indexes are 0 to 2; the first one past the end yields a null label.
    EXPECT_EQ(w.statusPanelLabel(3), nullptr);
    w.setStatusPanel(0, "Room = 'B12'");
    w.setStatusPanel(1, "Term: Fall 2024");
    w.setStatusPanel(2, "not logged in");
    // Writing to a panel that does not exist is ignored without disturbing the other three, and
    // reading it back gives an empty string.
    w.setStatusPanel(5, "ignored");
    EXPECT_EQ(w.statusPanel(0), "Room = 'B12'");
    EXPECT_EQ(w.statusPanel(1), "Term: Fall 2024");
    EXPECT_EQ(w.statusPanel(2), "not logged in");
    EXPECT_EQ(w.statusPanel(5), "");
}

TEST_F(MainWindow, ToolbarButtonsAndHints) {
    // The array serves twice: its order is the expected order of the buttons from left to right,
    // and each entry carries the hint for its button.
    const std::pair<QAction*, const char*> hints[] = {{w.btnFilter, "Change filter"},
                                                      {w.btnAddClass, "Edit class enrollment"},
                                                      {w.btnFind, "Find student"},
                                                      {w.btnFindNext, "Find next student"},
                                                      {w.btnAutoSchedule, "Auto Schedule"},
                                                      {w.tbtRefresh, "Refresh schedule"},
                                                      {w.btnReport, "Schedule reports"},
                                                      {w.btnData, "View data manager"},
                                                      {w.btnConfig, "View configuration options"},
                                                      {w.tbnHelp, "Help"}};
    QList<QAction*> order;
    // Every toolbar action has a widget, separators included. Qt gives the separator widgets no
    // object name, so this filter leaves the real buttons in toolbar order.
    for (QAction* a : w.ToolBar1->actions())
        if (!w.ToolBar1->widgetForAction(a)->objectName().isEmpty()) order << a;
    // Must be an ASSERT: the loop below indexes ten entries of the list.
    ASSERT_EQ(order.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(order[i], hints[i].first);
        EXPECT_EQ(hints[i].first->toolTip(), QString::fromLatin1(hints[i].second));
        EXPECT_FALSE(hints[i].first->icon().isNull());
        EXPECT_EQ(w.ToolBar1->widgetForAction(hints[i].first)->size(), QSize(44, 40));
    }
}

TEST_F(MainWindow, ShowAllClassesTogglesItsCheckMark) {
    // Run twice, because a handler that merely set the mark would pass the first check and fail
    // the second.
    w.runCommand(w.ShowAllClasses1);
    EXPECT_TRUE(w.ShowAllClasses1->isChecked());
    w.runCommand(w.ShowAllClasses1);
    EXPECT_FALSE(w.ShowAllClasses1->isChecked());
}

TEST_F(MainWindow, EscInTheTimetableRequestsCancel) {
    EXPECT_FALSE(w.CancelRequested);
    // An ordinary key goes first to show that the request comes from Esc and not from just any key
    // reaching the timetable.
    QTest::keyClick(w.Planner1, Qt::Key_A);
    EXPECT_FALSE(w.CancelRequested);
    QTest::keyClick(w.Planner1, Qt::Key_Escape);
    EXPECT_TRUE(w.CancelRequested);
}

TEST_F(MainWindow, HelpCommandsOpenTheirPages) {
    // Has to exist before the first command runs, since it is what collects the URLs that are
    // checked below.
    qvtest::LauncherScope desktop;
    w.runCommand(w.Index1);
    w.runCommand(w.tbnHelp);
    w.runCommand(w.Search1);
    w.runCommand(w.CommonQuestions1);
    w.show();
    // Key handling for F1 is tested on an active window, so the test waits for activation and
    // stops if it does not come.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F1);
    QStringList pages;
    // Each URL must name a local file that is really there, so the pages have to be written before
    // the launch.
    for (const QUrl& url : desktop->urls) {
        EXPECT_TRUE(QFileInfo::exists(url.toLocalFile())) << url.toString().toStdString();
        pages << QFileInfo(url.toLocalFile()).fileName();
    }
    // URLs are recorded in call order: the menu's index and the help button both give index.html,
    // and the last entry comes from F1.
    EXPECT_EQ(pages,
              QStringList({"index.html", "index.html", "search.html", "questions.html", "mainwindow.html"}));
}

TEST_F(MainWindow, EmailFeedbackComposesAMailtoLink) {
    qvtest::LauncherScope desktop;
    // Queued before the command, which does not return until the dialog is closed. The ampersand
    // is deliberate: left unescaped in the link it would end the Body value at "Rooms ", and the
    // comparison below would fail.
    answerInputDialog("Rooms & times?");
    w.runCommand(w.EmailFeedback1);
    ASSERT_EQ(desktop->urls.size(), 1);
    const QUrl url = desktop->urls.first();
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), TMainCommands::feedbackAddress());
    const QUrlQuery query(url);
    // The query keys are case-sensitive here: "subject" is in lower case while "Body" has a
    // capital.
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Quorvin Feedback");
    EXPECT_EQ(query.queryItemValue("Body", QUrl::FullyDecoded), "Rooms & times?");

    answerInputDialog("");
    w.runCommand(w.EmailFeedback1);
    // Still the one URL from the first message.
    EXPECT_EQ(desktop->urls.size(), 1) << "a cancelled message sends nothing";
}

TEST_F(MainWindow, ClosingDeletesTemporaryHtmlSchedules) {
    qvtest::TempFolder temp;
    // On Unix, QDir::tempPath() follows TMPDIR, so this points the window's temporary folder at a
    // private one. The variable belongs to the whole process, which is why the old value is kept
    // and put back at the end.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QDir::fromNativeSeparators(temp.path()).toUtf8());
    // The first two names have both the _TC prefix and the .html extension and must go. The others
    // have only one of the two each, so matching on prefix or extension alone would delete too
    // much.
    for (const char* name : {"_TC1A.html", "_TC2B.html", "_TC3C.tmp", "notes.html"}) {
        QFile f(temp.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.TrimMemoryTimer->isActive());
    QStringList left = QDir(temp.path()).entryList(QDir::Files);
    // Fixes the order for the comparison: the underscore sorts before lower-case letters.
    left.sort();
    EXPECT_EQ(left, QStringList({"_TC3C.tmp", "notes.html"}));
    qputenv("TMPDIR", oldTmp);
}

TEST_F(MainWindow, ClosingWritesTheUserSettings) {
    // Changed after the window was built, so the values must be read from the configuration at
    // closing time rather than from a copy made at the start.
    config->StartingTip = 7;
    config->ShowTips = false;
    w.close();
    QFile ini(config->UserIniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains("StartingTip=7")) << text.toStdString();
    // Booleans are stored as 0 and 1, not as words.
    EXPECT_TRUE(text.contains("ShowTips=0")) << text.toStdString();
}

// Without language files the menu is kept and left empty, not hidden.
TEST_F(MainWindow, LanguageMenuIsPresentWithoutLanguageFiles) {
    EXPECT_TRUE(w.Language2->isVisible());
    EXPECT_TRUE(w.Language2->menu()->actions().isEmpty());
}

// Does not use the fixture, because the menu is filled while the window is constructed and the
// files must be on disk by then.
TEST(MainWindowLanguages, OneItemPerLanguageFileAndAmpersandsNeverReachTheName) {
    qvtest::ConfigScope config;
    // The files are empty, which is enough for a menu entry since only the name counts. The text
    // file must not produce one.
    for (const char* name : {"Espanol.lng", "Fr&ench.lng", "notes.txt"})
        touch(config->ProgramFolder + name);
    TfrmMain w;
    QStringList names = captions(w.Language2->menu());
    names.sort();
    // The caption keeps the ampersand that is in the file name; it is dropped only when the entry
    // is chosen and the file is looked up.
    EXPECT_EQ(names, QStringList({"Espanol", "Fr&ench"}));
    QAction* french = nullptr;
    for (QAction* a : w.Language2->menu()->actions())
        if (a->text() == "Fr&ench") french = a;
    // Choosing it looks for "French.lng"; there is none, which is told, and the language stays.
    qvtest::PrompterScope prompts;
    // True means that the command ran, not that the language was changed: the missing file is
    // reported through the prompter instead.
    ASSERT_TRUE(w.runCommand(french));
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_TRUE(prompts->boxes()[0].text.contains("French.lng")) << prompts->boxes()[0].text.toStdString();
    EXPECT_FALSE(prompts->boxes()[0].text.contains("Fr&ench"));
    EXPECT_EQ(config->Language, "English");

    // With a usable "French.lng" the choice is stored.
    prompts->clear();
    QFile french_lng(config->ProgramFolder + "French.lng");
    ASSERT_TRUE(french_lng.open(QIODevice::WriteOnly));
    // A key is built from form, component and property, here the caption of the File menu.
    french_lng.write("[Translations]\nForm1.File1.Caption=&Fichier\n");
    // Closing flushes the text to disk before the command reads it.
    french_lng.close();
    // The same menu entry now succeeds, so the file is looked for at the moment of choosing and
    // the earlier failure is not remembered.
    ASSERT_TRUE(w.runCommand(french));
    EXPECT_TRUE(prompts->boxes().isEmpty());
    EXPECT_EQ(config->Language, "French");
    // The open window is retranslated at once, without a restart.
    EXPECT_EQ(w.File1->text(), "&Fichier");
    QFile ini(config.dataIni());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains("Language=French"));
}

// Of the five terms, the first case empties all and expects a saved file. The second empties only
// StudentTerm: it still becomes "Student" in memory, but no file may appear.
TEST(MainWindowTerms, EmptyTermsTakeTheirDefaultsAndAreSavedOnlyWhenAllWereEmpty) {
    struct Case {
        bool allEmpty;
        bool saved;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        qvtest::ConfigScope config;
        // With the file gone, its mere existence afterwards proves that constructing the window
        // saved the terms.
        QFile::remove(config.dataIni());
        config->StudentTerm.clear();
        if (c.allEmpty) {
            config->ClassTerm.clear();
            config->InstructorTerm.clear();
            config->RoomTerm.clear();
            config->TermTerm.clear();
        }
        TfrmMain w;
        EXPECT_EQ(config->StudentTerm, "Student");
        EXPECT_EQ(config->TermTerm, "Term");
        EXPECT_EQ(QFile::exists(config.dataIni()), c.saved) << c.allEmpty;
    }
}

// Changes settings behind the window's back and expects RefreshControls to bring the menus and the
// timetable in line, first with everything switched on, then with it taken away.
TEST_F(MainWindow, RefreshControlsAppliesSitesSecondaryHelpRightsAndSizes) {
    qvtest::PrompterScope prompts;
    qvtest::LauncherScope desktop;
    // Both commands need a handler, so that their state below depends on the refresh alone.
    for (QAction* a : {w.DataManager1, w.OpenSite1})
        w.plugCommand(a, [] {});

    // The file is empty: its presence is what makes the site command and its separator visible.
    touch(config->DataPath + "Sites.Dt");
    const QString rules = config->DataPath + "rules.pdf";
    touch(rules);
    config->SecHelpFile = rules;
    config->SecHelpDesc = "School &Rules";
    config->MinRowHeight = 26;
    config->MinColWidth = 55;
    config->IsAdministrator = false;
    w.RefreshControls();
    EXPECT_TRUE(w.OpenSite1->isVisible());
    EXPECT_TRUE(w.N7->isVisible());
    EXPECT_TRUE(w.Secondary1->isVisible());
    EXPECT_EQ(w.Secondary1->text(), "School &Rules");
    EXPECT_FALSE(w.DataManager1->isEnabled());
    EXPECT_FALSE(w.btnData->isEnabled());
    // The sizes reach the timetable through the same refresh, so changing them in the
    // configuration alone is not enough.
    EXPECT_EQ(w.Planner1->minRowHeight(), 26);
    EXPECT_EQ(w.Planner1->minColWidth(), 55);

    ASSERT_TRUE(w.runCommand(w.Secondary1));
    ASSERT_EQ(desktop->urls.size(), 1);
    EXPECT_EQ(desktop->urls[0].toLocalFile(), QFileInfo(rules).absoluteFilePath());
    // Makes the launcher report failure. The command then raises two messages, first from the
    // launch and then from the caller, in that order.
    desktop->succeed = false;
    w.runCommand(w.Secondary1);
    EXPECT_EQ(prompts->texts(), QStringList({"Could not launch " + rules, "Could not open " + rules + "."}));

    // Clearing the setting leaves the command in place; choosing it then does nothing.
    QFile::remove(config->DataPath + "Sites.Dt");
    config->SecHelpFile.clear();
    config->IsAdministrator = true;
    w.RefreshControls();
    EXPECT_FALSE(w.OpenSite1->isVisible());
    EXPECT_TRUE(w.Secondary1->isVisible());
    EXPECT_TRUE(w.DataManager1->isEnabled());
    prompts->clear();
    w.runCommand(w.Secondary1);
    // The failed launch was recorded as well: one URL from the success and one from the failure
    // make two, and the last run adds none.
    EXPECT_EQ(desktop->urls.size(), 2);
    EXPECT_TRUE(prompts->boxes().isEmpty());
}

namespace {

TEST(MainWindowPlacement, OpensOnMostOfTheScreenAndComesBackWhereItWasLeft) {
    qvtest::ConfigScope config;
    const QString ini = config->UserIniPath;
    ASSERT_FALSE(ini.isEmpty());
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // Declared outside the blocks so that the place of the first window can be compared with that
    // of the second. Each block destroys its window before the next one is built.
    QRect left;
    {
        TfrmMain w;
        // The first time: most of the screen, not a small window in a corner.
        EXPECT_GE(w.width(), avail.width() * 8 / 10);
        // Multiplying first keeps the integer arithmetic meaningful: a height of 1080 gives 8640 /
        // 10 = 864, whereas 8 / 10 on its own is 0.
        EXPECT_GE(w.height(), avail.height() * 8 / 10);
        EXPECT_TRUE(avail.contains(w.geometry().center()));
        w.show();
        w.resize(avail.width() / 2, avail.height() / 2);
        // Half the screen size and an offset of 10 by 20 differ from the first-time placement, so
        // getting them back must come from the stored values.
        w.move(avail.topLeft() + QPoint(10, 20));
        // pos() includes the window frame and size() does not, so this is a pair of values to
        // compare one by one, not a true outline of the window.
        left = QRect(w.pos(), w.size());
        w.close(); // stores the place
    }
    {
        TfrmMain w;
        EXPECT_EQ(w.size(), left.size());
        EXPECT_EQ(w.pos(), left.topLeft());
    }
    // A place no screen shows any more (a monitor unplugged) gives way to the default.
    qv::IniFile(ini).writeInteger("MainWindow", "Left", -100000);
    // Only Left was altered. The width is half a screen, so from -100000 no part of the window can
    // reach a screen, and the stored place has to be given up.
    TfrmMain far;
    EXPECT_TRUE(avail.contains(far.geometry().center()));
}

} // namespace
