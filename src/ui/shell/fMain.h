#pragma once

#include "core/config/language.h"

#include <QHash>
#include <QSet>
#include <QMainWindow>
#include <QPointer>
#include <functional>

namespace qv {
class TChangeNotifier;
}

class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QTableWidget;
class QTimer;
class QToolBar;
class TLoginCommands;
class TMainCommands;
class TPlacementCommands;
class TScheduleView;
class TTipOfTheDayDlg;
class TTipOfTheDayForm;
class TPlannerWidget;

// The program's shell: the main menu, the toolbar, the weekly timetable in the client area and the
// three-panel status bar. Every other window is opened from here.
//
// Commands are QActions named after their menu item ("Addclass1", "DataManager1"); a toolbar button
// is its own QAction ("btnData") that follows its menu command. A command is enabled only once a
// handler has been plugged in (plugCommand), and then only when the current rights allow it.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The one main window of the run; null before it is created and after it is destroyed.
    static TfrmMain* instance();

    // ---- Commands -------------------------------------------------------------------------------
    // Connects the handler that runs when the command (menu item or its toolbar button) is chosen and
    // enables it, subject to rights. Plugging again replaces the handler; an empty one unplugs it.
    void plugCommand(QAction* command, std::function<void()> handler);
    bool isPlugged(QAction* command) const;
    // An extra condition of a command (for example "&Delete class" for a user who may not delete);
    // the command is enabled only while it is plugged, allowed and permitted by the rights.
    void setCommandAllowed(QAction* command, bool allowed);
    // Every menu command and toolbar button by its object name; null for an unknown name.
    QAction* command(const QString& name) const;
    // Runs a command's handler as a click would; false when the command is disabled or invisible.
    bool runCommand(QAction* command);

    // Applies the login state and the administrator rights to the gated commands: Login1 only with
    // security on and nobody logged in; Logout1 and ChangePassword1 only with someone logged in;
    // the separator N1 only with security on; the administrator commands only for an administrator.
    void ApplyRights(bool securityOn, bool loggedIn, bool isAdministrator);
    bool isAdministratorCommand(QAction* command) const;
    // ApplyRights from the current security state, and who is logged in on status panel 2
    // ("not logged in" while security is on and nobody is).
    void applyLoginState();

    // Re-applies login state, site command, secondary help and sizes, then rebuilds the timetable.
    void RefreshControls();

    // Timetable operations of the schedule view.
    void RefreshGrid();
    void UpdateTimes();
    void RefreshSchedule();
    void ClearScheduleGrid();
    // The timetable and hidden grid behind these operations (fMainSchedule.cpp).
    TScheduleView& scheduleView();
    // Follows a data module's change notices: the notices that concern the timetable rebuild it
    // once the event loop runs, however many arrive together. Showing the window follows the
    // program's data module when nobody called this.
    void followChanges(qv::TChangeNotifier& changes);
    // Notices have arrived whose rebuild has not run yet.
    bool rebuildPending() const;

    // ---- Status bar -----------------------------------------------------------------------------
    // Panel 0: filter description; panel 1: "Term: ..." or "Date: ..."; panel 2: logged-in user.
    void setStatusPanel(int index, const QString& text);
    QString statusPanel(int index) const;
    QLabel* statusPanelLabel(int index) const;

    // ---- File dialogs for CSV files (created on first use) -----------------------------------------
    QFileDialog* SaveDialog1();
    QFileDialog* OpenDialog1();

    // The program's start-up sets it: the first show offers the tip of the day (per ShowTips).
    bool TipsAtFirstShow = false;
    // Set by Esc in the timetable; cleared by bulk student scheduling when it starts.
    bool CancelRequested = false;
    // Layout measures taken at creation for sizing the hidden grid's columns.
    int GridWidthMargin = 0;
    int GridHeightMargin = 0;
    int GridFixedColsWidth = 0;

    // ---- Controls -------------------------------------------------------------------------------
    QFrame* Panel2 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    TPlannerWidget* Planner1 = nullptr;
    QTableWidget* StringAlignGrid1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* TrimMemoryTimer = nullptr;
    QMenu* PopupMenu1 = nullptr;
    TTipOfTheDayDlg* TipOfTheDayDlg1 = nullptr;

    // Main menu. Sub-menu headers, commands and separators; a header's menu is header->menu().
    QAction *File1 = nullptr, *ExportScheduletoCSV1 = nullptr, *ExportScheduletoHTML1 = nullptr,
            *ExportScheduletoPDF1 = nullptr, *ExportScheduletoiCalendar1 = nullptr, *N9 = nullptr,
            *Login1 = nullptr, *Logout1 = nullptr, *ChangePassword1 = nullptr, *N1 = nullptr,
            *OpenSite1 = nullptr, *N7 = nullptr, *Language2 = nullptr, *N11 = nullptr, *Exit1 = nullptr;
    QAction *Search2 = nullptr, *FindStudent1 = nullptr, *FindNext1 = nullptr;
    QAction *View1 = nullptr, *Filters1 = nullptr, *ShowAllClasses1 = nullptr, *N3 = nullptr,
            *Reports1 = nullptr, *PrintScheduleReport1 = nullptr, *PrintAllScheduleReports1 = nullptr,
            *SheduleHTMLReport1 = nullptr, *SaveAllHTMLScheduleReports1 = nullptr,
            *SaveAllPDFScheduleReports1 = nullptr, *Roster1 = nullptr, *DailySchedule1 = nullptr,
            *StudentGradebook1 = nullptr, *N10 = nullptr, *RefreshSchedule1 = nullptr;
    QAction *Tools1 = nullptr, *DataManager1 = nullptr, *AddClasses1 = nullptr, *AutoSchedule1 = nullptr,
            *AutoScheduleStudentsInBulk1 = nullptr, *AssignRoomstoClasses1 = nullptr,
            *AssignInstructorstoClasses1 = nullptr, *AssignStudentstoGroups1 = nullptr,
            *AutoSchedulebyRequirements1 = nullptr, *AccountsReceivable1 = nullptr,
            *ManageAttendance1 = nullptr, *ManageAvailability1 = nullptr, *N5 = nullptr, *Options1 = nullptr;
    QAction *Help1 = nullptr, *Index1 = nullptr, *Secondary1 = nullptr, *Search1 = nullptr,
            *CommonQuestions1 = nullptr, *N4 = nullptr, *EmailFeedback1 = nullptr, *N8 = nullptr,
            *CheckforNewVersion1 = nullptr, *N2 = nullptr, *About1 = nullptr;
    // Pop-up menu of a timetable item.
    QAction *Deleteclass1 = nullptr, *Addclass1 = nullptr, *Editclass1 = nullptr, *Assigntoroom1 = nullptr,
            *Assigntoinstructor1 = nullptr;
    // Toolbar buttons, left to right.
    QAction *btnFilter = nullptr, *btnAddClass = nullptr, *btnFind = nullptr, *btnFindNext = nullptr,
            *btnAutoSchedule = nullptr, *tbtRefresh = nullptr, *btnReport = nullptr, *btnData = nullptr,
            *btnConfig = nullptr, *tbnHelp = nullptr;

    TMainCommands* commands() const { return m_commands; }
    // Login, logout and the password change (Login1, Logout1, ChangePassword1).
    TLoginCommands* loginCommands() const { return m_login; }
    // The timetable's block commands and drag checks (fMainPlacement.cpp).
    TPlacementCommands* placement() const { return m_placement; }

    // ---- Settings the window reads and writes (fMainSettings.cpp) -----------------------------------
    // The program's folder, with a trailing separator; language files live here.
    static QString programFolder();
    // The data folder, with a trailing separator (empty before the configuration exists).
    static QString dataFolder();
    QString secondaryHelpFile() const;
    // Makes a language current: translates the window, stores the setting and writes the data-folder
    // settings. A missing or unusable file is told and the language stays as it was.
    void SwitchLanguage(const QString& name);
    // The tip of the day from the user's StartingTip; stores ShowTips and StartingTip afterwards.
    // `shown` (for tests) runs once the tip window is up.
    void ShowTipOfTheDay(const std::function<void(TTipOfTheDayForm&)>& shown = {});
    // The window's translation component; TranslateText answers through its LookupMessage.
    qv::TLanguage Language1;

signals:
    // The timetable was rebuilt after change notices.
    void timetableRebuilt();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void buildMenus();   // fMainMenus.cpp
    void buildToolBar(); // fMainToolBar.cpp
    void buildStatusBar();
    void buildClientArea();
    void BuildLanguageMenu();
    // fMainLanguage.cpp: translates the window with the file (empty: English) and lets
    // TranslateText answer from it; false (told) when the file cannot be used.
    bool applyLanguageFile(const QString& file);
    void TrimMemoryTimerTimer();
    void Planner1PlannerKeyDown(int key);
    void Planner1PlannerRightClick(int index, const QPoint& globalPos);
    void applyCommandStates();
    void applyConfiguration(); // fMainSettings.cpp: terms, language, font
    void saveUserSettings();   // fMainSettings.cpp
    // The window's size and place from the user's settings, or most of the screen the first
    // time; stored again by saveUserSettings.
    void restoreWindowPlacement(); // fMainSettings.cpp
    void storeWindowPlacement();   // fMainSettings.cpp
    void attachPlacement();        // fMainPlacement.cpp
    void rebuildAfterChanges();    // fMainSchedule.cpp

    QAction* toolBarCommand(QAction* button) const;

    TMainCommands* m_commands = nullptr;
    TLoginCommands* m_login = nullptr;
    TPlacementCommands* m_placement = nullptr;
    QHash<QAction*, std::function<void()>> m_handlers;
    // Actions whose triggered signal already reaches their handler (once, however often re-plugged).
    QSet<QAction*> m_connected;
    QHash<QAction*, bool> m_allowed;
    QHash<QAction*, QAction*> m_buttonCommand; // toolbar button -> its menu command
    QList<QLabel*> m_panels;
    bool m_securityOn = false;
    bool m_loggedIn = false;
    bool m_isAdministrator = true;
    bool m_shown = false;
    QPointer<qv::TChangeNotifier> m_followed;
    QTimer* m_rebuildTimer = nullptr;
    bool m_timesStale = false;
};
