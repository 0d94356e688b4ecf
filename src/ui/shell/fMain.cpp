/*
 * Assembles the main window and routes its commands. The constructor builds the controls, plugs
 * handlers into the actions by name, and then applies the settings and the language to the result.
 * Handlers, extra conditions and login rights are stored separately; applyCommandStates combines
 * them, so each method that changes one of them ends by calling it. The first show starts
 * following the data and may offer a tip, and closing saves the settings.
 */
#include "ui/shell/fMain.h"

#include "ui/common/filedialogs.h"
#include "ui/common/help.h"
#include "ui/reports/scheduleexports.h"
#include "ui/scheduling/placementcommands.h"
#include "ui/scheduling/plannerwidget.h"
#include "ui/security/logincommands.h"
#include "ui/shell/fMainCommands.h"
#include "ui/shell/tipdlg.h"

#include "core/common/files.h"
#include "core/common/prompter.h"
#include "core/common/shell.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {
TfrmMain* s_instance = nullptr;
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    // Set first, so that code called during construction already reaches the window, though its
    // controls may still be null.
    s_instance = this;
    // "Form1" is the window's key in language files.
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvin"));

    // The order matters: buildClientArea puts Panel2 into its layout without creating it, so the
    // steps before it must have done so.
    buildMenus();
    buildToolBar();
    buildClientArea();
    buildStatusBar();

    TipOfTheDayDlg1 = new TTipOfTheDayDlg(this);

    TrimMemoryTimer = new QTimer(this);
    TrimMemoryTimer->setObjectName(QStringLiteral("TrimMemoryTimer"));
    // In milliseconds: once a minute.
    TrimMemoryTimer->setInterval(60000);
    connect(TrimMemoryTimer, &QTimer::timeout, this, &TfrmMain::TrimMemoryTimerTimer);
    TrimMemoryTimer->start();

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { qv::ShowHelpContext(qv::HelpMainWindow); });

    m_commands = new TMainCommands(scheduleView(), this);
    // Each binding pairs an action's object name with a member function. The handler is copied
    // into the lambda, which outlives the loop.
    for (const TMainCommands::Binding& b : TMainCommands::bindings()) {
        auto handler = b.handler;
        plugCommand(command(QLatin1String(b.command)), [c = m_commands, handler] { (c->*handler)(); });
    }
    connect(m_commands, &TMainCommands::languageChosen, this, &TfrmMain::SwitchLanguage);
    connect(m_commands, &TMainCommands::optionsSaved, this, &TfrmMain::RefreshControls);
    m_login = new TLoginCommands(this);
    plugCommand(Login1, [l = m_login] { l->Login1Click(); });
    plugCommand(Logout1, [l = m_login] { l->Logout1Click(); });
    plugCommand(ChangePassword1, [l = m_login] { l->ChangePassword1Click(); });
    connect(m_login, &TLoginCommands::loginStateChanged, this, &TfrmMain::applyLoginState);
    connect(m_login, &TLoginCommands::closeRequested, this, &QWidget::close);
    // The exports get functions instead of values, so they read the planner's model and style at
    // the time of the export.
    auto* exports = new TScheduleExports(
        this, [this] { RefreshSchedule(); },
        [planner = Planner1]() -> const qv::PlannerModel& { return planner->model(); },
        [planner = Planner1] { return planner->plannerStyle(); });
    exports->setObjectName(QStringLiteral("ScheduleExports"));
    for (const TScheduleExports::Binding& b : TScheduleExports::bindings()) {
        auto handler = b.handler;
        plugCommand(command(QLatin1String(b.command)), [exports, handler] { (exports->*handler)(); });
    }
    attachPlacement();
    // Runs late because it works on finished controls, from the menu of Language2 to the geometry
    // of Planner1.
    FormCreate();
    applyCommandStates();
}

TfrmMain::~TfrmMain() {
    // TranslateText answers through this window's component; without the window, in English.
    qv::installTextLookup({});
    // Only its own entry is cleared: if a second window has been created since, that one stays the
    // instance.
    if (s_instance == this) s_instance = nullptr;
}

TfrmMain* TfrmMain::instance() {
    return s_instance;
}

void TfrmMain::buildClientArea() {
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel2);

    Planner1 = new TPlannerWidget(client);
    Planner1->setObjectName(QStringLiteral("Planner1"));
    connect(Planner1, &TPlannerWidget::keyPressed, this, [this](int key) { Planner1PlannerKeyDown(key); });
    connect(Planner1, &TPlannerWidget::itemRightClicked, this,
            [this](int index, const QString&, int, int, const QPoint& at) {
                Planner1PlannerRightClick(index, at);
            });
    layout->addWidget(Planner1, 1);

    // The tabular image of the timetable, from which exports and printed schedules are made.
    StringAlignGrid1 = new QTableWidget(48, 9, client);
    StringAlignGrid1->setObjectName(QStringLiteral("StringAlignGrid1"));
    StringAlignGrid1->setVisible(false);
    layout->addWidget(StringAlignGrid1, 1);

    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setFixedHeight(17);
    ProgressBar1->setVisible(false);
    layout->addWidget(ProgressBar1);

    setCentralWidget(client);
}

void TfrmMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    const int widths[] = {200, 100, 50};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
        // Numbered from 0, the same index that setStatusPanel and statusPanel take.
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The filter description may be long: it takes the spare width and never widens the window.
        if (i == 0) panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        bar->addWidget(panel, i == 0 ? 1 : 0);
        m_panels.append(panel);
    }
}

void TfrmMain::FormCreate() {
    applyConfiguration();
    applyLanguageFile(qv::ConfiguredLanguageFile());
    BuildLanguageMenu();

    restoreWindowPlacement();

    // The hidden grid fills the same client area as the timetable.
    layout()->activate();
    // The layout was activated just before because a window not yet shown has otherwise no final
    // geometry, and the measures below would come out wrong.
    StringAlignGrid1->setGeometry(Planner1->geometry());
    StringAlignGrid1->setColumnWidth(0, 42);
    StringAlignGrid1->setColumnWidth(1, 60);
    // What the window needs beside the grid: a window 1000 wide with a grid of 984 gives 16.
    GridWidthMargin = width() - StringAlignGrid1->width();
    GridHeightMargin = height() - StringAlignGrid1->height();
    // With the widths set above this is 42 + 60 = 102.
    GridFixedColsWidth = StringAlignGrid1->columnWidth(0) + StringAlignGrid1->columnWidth(1);

    DailySchedule1->setVisible(false);
    // Shown by RefreshControls once the settings say so.
    Secondary1->setVisible(false);
    OpenSite1->setVisible(false);
    N7->setVisible(false);
}

void TfrmMain::BuildLanguageMenu() {
    QMenu* menu = Language2->menu();
    const QDir folder(programFolder());
    // The order the file system lists them in.
    const QStringList files =
        folder.entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& file : files) {
        QAction* item = menu->addAction(qv::FileBaseName(file));
        // Plugged like any other command, since an action without a handler would be disabled by
        // applyCommandStates.
        plugCommand(item, [this, item] { m_commands->LangExec(item); });
    }
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events also come when a hidden or minimised window returns; FormShow belongs to the
    // first one only.
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TfrmMain::FormShow() {
    // A notifier chosen earlier through followChanges is kept. Without a data module nothing is
    // followed.
    if (!m_followed)
        if (qv::TDM* dm = qv::TDM::instance()) followChanges(dm->Changes);
    if (!TipsAtFirstShow || !qv::hasConfig() || !qv::config().ShowTips) return;
    // After the window is up, so the tip opens over it.
    QTimer::singleShot(0, this, [this] { ShowTipOfTheDay(); });
}

void TfrmMain::ShowTipOfTheDay(const std::function<void(TTipOfTheDayForm&)>& shown) {
    if (!qv::hasConfig()) return;
    qv::TConfig& c = qv::config();
    // The settings are loaded into the dialog, and its answers are read back after Execute. The
    // start-up choice begins as true even when ShowTips is off.
    TipOfTheDayDlg1->ShowOnStart = true;
    TipOfTheDayDlg1->StartingTip = c.StartingTip;
    TipOfTheDayDlg1->Execute(this, shown);
    c.ShowTips = TipOfTheDayDlg1->ShowOnStart;
    c.StartingTip = TipOfTheDayDlg1->StartingTip;
    try {
        c.SaveUserSettings();
    } catch (const std::exception& e) {
        // After a failed save the new values still hold for the rest of this run.
        qv::MsgBox(QString::fromUtf8(e.what()), qv::MsgIcon::Warning);
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // FormClose turns standard exceptions into a warning, so a failed save does not keep the
    // window open.
    FormClose();
    event->accept();
}

void TfrmMain::FormClose() {
    TrimMemoryTimer->stop();
    try {
        // An exception here skips the deletion below and goes straight to the warning.
        saveUserSettings();
        // The temporary HTML schedules of the reports.
        qv::DeleteMatchingFiles(qv::TempFolder(), QStringLiteral("_TC*.html"));
    } catch (const std::exception& e) {
        qv::MsgBox(QString::fromUtf8(e.what()), qv::MsgIcon::Warning);
    }
}

void TfrmMain::TrimMemoryTimerTimer() {
    qv::TrimWorkingSet();
}

// Esc asks a running bulk scheduling to stop; other keys are the timetable's own.
void TfrmMain::Planner1PlannerKeyDown(int key) {
    if (key == Qt::Key_Escape) CancelRequested = true;
}

void TfrmMain::Planner1PlannerRightClick(int index, const QPoint& globalPos) {
    // Told of every right click, also one on an empty place with its negative index, so it stands
    // before the test that ends the method.
    if (m_placement) m_placement->Planner1ItemRightClick(index);
    // The block menu belongs to a block: an empty place opens none (it would act on whichever
    // block was selected before).
    if (index < 0) return;
    // Has to come before popup(), which shows the menu and returns at once.
    if (m_placement) m_placement->PopupMenu1Popup();
    PopupMenu1->popup(globalPos);
}

// ---- Commands -----------------------------------------------------------------------------------

void TfrmMain::plugCommand(QAction* command, std::function<void()> handler) {
    // The binding loops pass on what command() finds, which is null for an unknown name; such a
    // binding is dropped without a message.
    if (!command) return;
    if (!handler) {
        // The signal stays connected; with no entry in the table a trigger simply does nothing.
        m_handlers.remove(command);
    } else {
        // One connection per action, whose lambda looks the handler up when triggered. Connecting
        // again on each plug would make one click run the old handler and the new one.
        if (!m_connected.contains(command)) {
            m_connected.insert(command);
            connect(command, &QAction::triggered, this, [this, command] {
                const auto it = m_handlers.constFind(command);
                if (it != m_handlers.constEnd()) (*it)();
            });
        }
        m_handlers.insert(command, std::move(handler));
    }
    applyCommandStates();
}

bool TfrmMain::isPlugged(QAction* command) const {
    return m_handlers.contains(command);
}

void TfrmMain::setCommandAllowed(QAction* command, bool allowed) {
    // A command without an entry counts as allowed, so only exceptions need to be stored.
    m_allowed.insert(command, allowed);
    applyCommandStates();
}

QAction* TfrmMain::command(const QString& name) const {
    // findChild takes a null name as no condition and would return the first action it meets.
    if (name.isEmpty()) return nullptr;
    return findChild<QAction*>(name);
}

bool TfrmMain::runCommand(QAction* command) {
    // True means that the command was triggered, not that its work succeeded.
    if (!command || !command->isEnabled() || !command->isVisible()) return false;
    command->trigger();
    return true;
}

void TfrmMain::ApplyRights(bool securityOn, bool loggedIn, bool isAdministrator) {
    m_securityOn = securityOn;
    m_loggedIn = loggedIn;
    m_isAdministrator = isAdministrator;
    applyCommandStates();
}

bool TfrmMain::isAdministratorCommand(QAction* command) const {
    // Menu commands and toolbar buttons are both listed, because applyCommandStates tests a
    // button's own rights too.
    return command &&
           (command == DataManager1 || command == btnData || command == Options1 || command == btnConfig ||
            command == AssignRoomstoClasses1 || command == AssignInstructorstoClasses1 ||
            command == AssignStudentstoGroups1 || command == AutoSchedulebyRequirements1);
}

QAction* TfrmMain::toolBarCommand(QAction* button) const {
    // Null for an action that is not a mapped button; applyCommandStates tells the two kinds apart
    // by this.
    return m_buttonCommand.value(button);
}

void TfrmMain::applyCommandStates() {
    // Called while the menus are still being built; the last call sees them all.
    if (!btnFilter || !PopupMenu1) return;
    // With security on and nobody logged in, Login1 passes and Logout1 and ChangePassword1 do not;
    // after a login it is the reverse. With security off none of the three passes.
    const auto permitted = [this](QAction* a) {
        if (isAdministratorCommand(a) && !m_isAdministrator) return false;
        if (a == Login1) return m_securityOn && !m_loggedIn;
        if (a == Logout1 || a == ChangePassword1) return m_securityOn && m_loggedIn;
        return true;
    };
    const auto enabled = [&](QAction* a) {
        return m_handlers.contains(a) && m_allowed.value(a, true) && permitted(a);
    };
    for (QAction* a : findChildren<QAction*>()) {
        // Separators and sub-menu headers have no handler, so the test below would disable them,
        // and a disabled header would make its whole menu unreachable.
        if (a->isSeparator() || a->menu()) continue;
        // A button needs no handler of its own: its command's handler and condition count,
        // together with the rights of both.
        if (QAction* command = toolBarCommand(a))
            a->setEnabled(enabled(command) && permitted(a));
        else
            a->setEnabled(enabled(a));
    }
    N1->setVisible(m_securityOn);
}

// ---- Status bar ---------------------------------------------------------------------------------

void TfrmMain::setStatusPanel(int index, const QString& text) {
    if (QLabel* panel = statusPanelLabel(index)) {
        panel->setText(text);
        // The tooltip gives the full text where the panel is too narrow for it.
        panel->setToolTip(text);
    }
}

QString TfrmMain::statusPanel(int index) const {
    const QLabel* panel = statusPanelLabel(index);
    return panel ? panel->text() : QString();
}

QLabel* TfrmMain::statusPanelLabel(int index) const {
    // value() gives null for an index out of range, negative ones included, so setStatusPanel
    // ignores such an index and statusPanel returns an empty text.
    return m_panels.value(index);
}

// ---- CSV file dialogs ---------------------------------------------------------------------------

QFileDialog* TfrmMain::SaveDialog1() {
    return CsvFileDialog(this, QFileDialog::AcceptSave);
}

QFileDialog* TfrmMain::OpenDialog1() {
    return CsvFileDialog(this, QFileDialog::AcceptOpen);
}
