/*
 * Runs the modal configuration dialog, from the rights check in ShowOptions to the saving of the
 * edited values. The constructor builds eight tab pages, and fill then copies an OptionsValues
 * record into their widgets. On OK, values gathers the widgets into a new record for ApplyOptions,
 * which either lets the dialog close or names the page and field to correct. While m_filling is
 * set, changes made by the program are not taken for the user's typing. Tab order is shared
 * knowledge: kPageHelp and OptionsPage both count on it.
 */
#include "ui/shell/fOptions.h"

#include "ui/common/help.h"
#include "ui/common/programfont.h"

#include "core/common/datetimes.h"
#include "core/common/display.h"
#include "core/common/files.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/mail/Email.h"
#include "core/mail/systemmail.h"
#include "core/security/secure.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looks the text up at the moment of the call, so a widget keeps the wording it was built with.
QString ttext(const char* text) {
    return qv::TranslateText(QString::fromUtf8(text));
}

// Object names matter beyond styling: OKBtnClick finds the field to correct by its name, so
// renaming a widget here can break that jump.
void name(QObject* o, const char* objectName) {
    o->setObjectName(QString::fromLatin1(objectName));
}

// The site grid: Tab past the last cell and the down arrow on a named last row add a row.
class TSiteGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // Must be set before the grid gets keys, since calling an empty std::function throws.
    // buildSites sets it right after construction.
    std::function<void()> addRow;

protected:
    // Handles the two keys that can grow the grid and leaves the rest to the base class. With 3
    // rows and 2 columns, Tab in row 2, column 1 appends row 3 and moves to its first cell, where
    // the base class would wrap to the top.
    void keyPressEvent(QKeyEvent* event) override {
        const bool lastRow = currentRow() == rowCount() - 1;
        if (event->key() == Qt::Key_Tab && lastRow && currentColumn() == columnCount() - 1) {
            addRow();
            setCurrentCell(rowCount() - 1, 0);
            return;
        }
        // The name in column 0 decides, whichever column the cursor is in. The key is swallowed
        // even when no row is added, so holding the arrow down cannot pile up blank rows.
        if (event->key() == Qt::Key_Down && lastRow) {
            const QTableWidgetItem* site = item(currentRow(), 0);
            if (site && !site->text().trimmed().isEmpty()) {
                addRow();
                setCurrentCell(rowCount() - 1, currentColumn());
            }
            return;
        }
        QTableWidget::keyPressEvent(event);
    }
};

// Indexed by tab position, so a page that is added or moved needs the same change here. The script
// page (2) and the reports page (7) use the general topic.
const int kPageHelp[] = {qv::HelpOptionsGeneral, qv::HelpOptionsSchedule, qv::HelpOptions,
                         qv::HelpOptionsSites,   qv::HelpOptionsData,     qv::HelpOptionsTerms,
                         qv::HelpOptionsMail,    qv::HelpOptions};

} // namespace

// dm may be null; the two buttons that write schedule times then do nothing. The pages must be
// built before fill runs, because fill writes to their widgets without checking them.
TfrmOptions::TfrmOptions(qv::TDM* dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(ttext("Quorvin Configuration"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);

    PageControl1 = new QTabWidget(this);
    name(PageControl1, "PageControl1");
    // Every page's tab in view: the dialog is as wide as its tab row.
    PageControl1->setUsesScrollButtons(false);
    // The position in this list becomes the tab index, which currentHelpContext looks up in
    // kPageHelp and showPage takes from OptionsPage. A braced list runs its build calls from left
    // to right.
    const std::pair<QWidget*, const char*> pages[] = {
        {buildGeneral(), "General"},   {buildSchedule(), "Schedule"}, {buildScript(), "Schedule Script"},
        {buildSites(), "Site Editor"}, {buildData(), "Data"},         {buildTerms(), "Terms"},
        {buildMail(), "E-mail"},       {buildReports(), "Reports"}};
    // The pages are built without a parent; addTab hands them to the tab widget, which then owns
    // them.
    for (const auto& [page, caption] : pages)
        PageControl1->addTab(page, ttext(caption));

    OKBtn = new QPushButton(ttext("&OK"), this);
    name(OKBtn, "OKBtn");
    OKBtn->setToolTip(ttext("Quit and Save Changes"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(ttext("&Cancel"), this);
    name(CancelBtn, "CancelBtn");
    CancelBtn->setToolTip(ttext("Quit and Do Not Save Changes"));
    HelpBtn = new QPushButton(ttext("&Help"), this);
    name(HelpBtn, "HelpBtn");
    HelpBtn->setToolTip(ttext("Get Help"));
    // A push button in a dialog turns into the default one when it gets the focus. Switching that
    // off leaves Enter with OK.
    HelpBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &TfrmOptions::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The button opens the general topic whatever page is showing, while the help key below goes
    // by the current page.
    connect(HelpBtn, &QPushButton::clicked, this, [] { qv::ShowHelpContext(qv::HelpOptions); });
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, [this] { qv::ShowHelpContext(currentHelpContext()); });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    bottom->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(bottom);

    qv::ApplyProgramFont(this);
    // Without a configuration the fields stay as built, and OKBtnClick returns without saving.
    if (qv::hasConfig()) fill(qv::ReadOptionsValues(qv::config()));
    PageControl1->setCurrentIndex(0);
    // The size is measured once, after the pages are built and filled, and then fixed. Widgets
    // added later would have to share the same space.
    setFixedSize(sizeHint());
}

// The label has no parent until a layout takes it. buddy may be null, as for the word "minutes",
// but otherwise it must already point to a created widget.
QLabel* TfrmOptions::label(const char* objectName, const char* text, QWidget* buddy) {
    auto* l = new QLabel(ttext(text));
    name(l, objectName);
    if (buddy) l->setBuddy(buddy);
    return l;
}

// Makes a narrow field that is checked while the user types, through integerEdited, rather than
// when the focus leaves. A null hint leaves it without a tooltip.
QLineEdit* TfrmOptions::integerEdit(const char* objectName, const char* hint) {
    auto* e = new QLineEdit;
    name(e, objectName);
    if (hint) e->setToolTip(ttext(hint));
    e->setMaximumWidth(80);
    // textChanged also fires for setText, so without the m_filling test a stored value could bring
    // up a warning while the dialog is still being built.
    connect(e, &QLineEdit::textChanged, this, [this, e] {
        if (!m_filling) integerEdited(e);
    });
    return e;
}

// Gives back two things: the returned box goes into the layout, and edit receives the line edit
// inside it. Callers must run this before they pass that edit to label as a buddy, since the
// member is not set until then.
QWidget* TfrmOptions::folderEdit(QLineEdit*& edit, const char* objectName, const char* hint) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit(box);
    name(edit, objectName);
    edit->setToolTip(ttext(hint));
    edit->setMinimumWidth(320);
    auto* browse = new QToolButton(box);
    browse->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Browse"));
    browse->setText(QStringLiteral("..."));
    QLineEdit* target = edit;
    connect(browse, &QToolButton::clicked, this, [this, target] {
        const QString chosen = QFileDialog::getExistingDirectory(this, ttext("Select Directory"), target->text());
        // An empty result means the picker was cancelled, and the old path stays. A path typed by
        // hand does not pass through here, so it keeps the separators the user gave it.
        if (!chosen.isEmpty()) target->setText(qv::IncludeTrailingSeparator(QDir::toNativeSeparators(chosen)));
    });
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return box;
}

QWidget* TfrmOptions::buildGeneral() {
    auto* page = new QWidget;
    name(page, "tsGeneral");

    auto* help = new QGroupBox(ttext("Secondary Help File"));
    name(help, "gbSecondaryHelp");
    edtHelpFile = new QLineEdit;
    name(edtHelpFile, "edtHelpFile");
    btnHelpFile = new QToolButton;
    name(btnHelpFile, "btnHelpFile");
    btnHelpFile->setText(QStringLiteral("..."));
    btnHelpFile->setToolTip(ttext("Browse for help file"));
    edtHelpDesc = new QLineEdit;
    name(edtHelpDesc, "edtHelpDesc");
    auto* hg = new QGridLayout(help);
    hg->addWidget(label("lblHelpFile", "File name:", edtHelpFile), 0, 0);
    hg->addWidget(edtHelpFile, 0, 1);
    hg->addWidget(btnHelpFile, 0, 2);
    hg->addWidget(label("lblHelpDesc", "Description:", edtHelpDesc), 1, 0);
    hg->addWidget(edtHelpDesc, 1, 1, 1, 2);
    connect(btnHelpFile, &QToolButton::clicked, this, &TfrmOptions::btnHelpFileClick);
    // This check warns but does not block: the text stays, selected, and the user can move on. An
    // empty name is accepted, and a folder counts as missing because isFile is asked. A file
    // picked with the button sets the text from code, which does not raise editingFinished.
    connect(edtHelpFile, &QLineEdit::editingFinished, this, [this] {
        const QString file = edtHelpFile->text();
        if (file.isEmpty() || QFileInfo(file).isFile()) return;
        qv::MsgBox(file + QLatin1Char(' ') + ttext("does not exist."), qv::MsgIcon::Warning);
        edtHelpFile->selectAll();
    });

    auto* program = new QGroupBox(ttext("Program Options"));
    name(program, "gbProgramOptions");
    edtFont = new QLineEdit;
    name(edtFont, "edtFont");
    // The field shows just the family name; the font that gets saved is m_font, which btnFontClick
    // changes.
    edtFont->setReadOnly(true);
    edtFont->setToolTip(ttext("The font used in the software"));
    btnFont = new QToolButton;
    name(btnFont, "btnFont");
    btnFont->setText(QStringLiteral("..."));
    btnFont->setToolTip(ttext("Change Font"));
    connect(btnFont, &QToolButton::clicked, this, &TfrmOptions::btnFontClick);
    // Takes the member pointer by reference and sets it, so one call both creates the box and
    // stores it. The layout it is added to gives it a parent later.
    const auto check = [](QCheckBox*& box, const char* objectName, const char* text, const char* hint) {
        box = new QCheckBox(ttext(text));
        name(box, objectName);
        if (hint) box->setToolTip(ttext(hint));
    };
    check(cbShowSplash, "cbShowSplash", "Show splash screen", "If checked, splash screen shown on program start");
    check(cbNoLines, "cbNoLines", "No lines in schedule reports",
          "If checked, no lines will be seen on schedule reports");
    check(cbTeachMoreThanOnce, "cbTeachMoreThanOnce", "Teach class more than once per day",
          "If checked, instructors will not be auto-assigned to the same class type more than once a day");
    check(cbShowTips, "cbShowTips", "Show tips at start up", "Show helpful tips on program start");
    auto* pg = new QGridLayout(program);
    pg->addWidget(label("lblFont", "Font:", edtFont), 0, 0);
    pg->addWidget(edtFont, 0, 1);
    pg->addWidget(btnFont, 0, 2);
    pg->addWidget(cbShowSplash, 1, 0, 1, 3);
    pg->addWidget(cbNoLines, 2, 0, 1, 3);
    pg->addWidget(cbTeachMoreThanOnce, 3, 0, 1, 3);
    pg->addWidget(cbShowTips, 4, 0, 1, 3);

    auto* security = new QGroupBox(ttext("Security Options"));
    name(security, "gbSecurityOptions");
    check(cbSecurity, "cbSecurity", "Enable security", "Enables the security features");
    const char* readOnlyHint = "If set, users can only view their schedules, they cannot change them";
    check(cbUsersReadOnly, "cbUsersReadOnly", "Users read only", readOnlyHint);
    check(cbTentative, "cbTentative", "Tentative user scheduling", readOnlyHint);
    // clicked is raised by the user and not by setChecked, so fill has to call cbSecurityClick
    // itself to get the dependent boxes right. The same holds for the two mail boxes that have
    // click handlers.
    connect(cbSecurity, &QCheckBox::clicked, this, &TfrmOptions::cbSecurityClick);
    auto* sg = new QVBoxLayout(security);
    sg->addWidget(cbSecurity);
    sg->addWidget(cbUsersReadOnly);
    sg->addWidget(cbTentative);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(help);
    layout->addWidget(program);
    layout->addWidget(security);
    layout->addStretch();
    return page;
}

// The time fields are checked when they are left, through timeLeft, while the numeric ones are
// checked on each change through integerEdit.
QWidget* TfrmOptions::buildSchedule() {
    auto* page = new QWidget;
    name(page, "tsSchedule");

    auto* period = new QGroupBox(ttext("Schedule Time Period"));
    name(period, "gbScheduleTimePeriod");
    edtStart = new QLineEdit;
    name(edtStart, "edtStart");
    edtEnd = new QLineEdit;
    name(edtEnd, "edtEnd");
    for (QLineEdit* e : {edtStart, edtEnd}) {
        e->setMaximumWidth(100);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { timeLeft(e); });
    }
    edtInterval = integerEdit("edtInterval");
    lbDays = new QListWidget;
    name(lbDays, "lbDays");
    // A click toggles one day and leaves the others as they are, with no modifier key needed.
    lbDays->setSelectionMode(QAbstractItemView::MultiSelection);
    // The item texts are the stored codes: fill selects a day by comparing its text with v.Days,
    // and values writes the same text back. Translating or decorating them would break that match.
    lbDays->addItems(qv::OptionsDayCodes());
    lbDays->setFixedWidth(60);
    // Room for seven rows, the frame on both sides and 2 spare pixels: with rows of 17 and a frame
    // of 1 that is 17 * 7 + 2 + 2 = 123. It must follow addItems, as an empty list reports a row
    // height of -1.
    lbDays->setFixedHeight(lbDays->sizeHintForRow(0) * 7 + 2 * lbDays->frameWidth() + 2);
    btnRecreate = new QPushButton(ttext("&Recreate schedule times"));
    name(btnRecreate, "btnRecreate");
    btnRecreate->setToolTip(ttext("When pressed, the ClassTimes table will be re-created using the entered "
                               "start/end times and class interval"));
    btnAddDaily = new QPushButton(ttext("&Add daily schedule times"));
    name(btnAddDaily, "btnAddDaily");
    btnAddDaily->setToolTip(ttext("When pressed, times for the selected days will be added to the ClassTimes "
                               "table using the entered start/end times and class interval"));
    // Keeps Enter from pressing either of these when it has the focus, since both act on the
    // schedule times at once.
    for (QPushButton* b : {btnRecreate, btnAddDaily})
        b->setAutoDefault(false);
    connect(btnRecreate, &QPushButton::clicked, this, &TfrmOptions::btnRecreateClick);
    connect(btnAddDaily, &QPushButton::clicked, this, &TfrmOptions::btnAddDailyClick);
    cbFractional = new QCheckBox(ttext("Fractional hour time schedule"));
    name(cbFractional, "cbFractional");
    cbFractional->setVisible(false);
    auto* tg = new QGridLayout(period);
    tg->addWidget(label("lblStart", "Start:", edtStart), 0, 0);
    tg->addWidget(edtStart, 0, 1);
    tg->addWidget(label("lblEnd", "End:", edtEnd), 1, 0);
    tg->addWidget(edtEnd, 1, 1);
    tg->addWidget(label("lblInterval", "Interval:", edtInterval), 2, 0);
    tg->addWidget(edtInterval, 2, 1);
    tg->addWidget(label("lblDays", "Days", lbDays), 0, 2, Qt::AlignRight | Qt::AlignTop);
    tg->addWidget(lbDays, 0, 3, 4, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnRecreate);
    buttons->addWidget(btnAddDaily);
    buttons->addStretch();
    tg->addLayout(buttons, 0, 4, 4, 1);
    tg->addWidget(cbFractional, 3, 0, 1, 2);
    // Column 5 holds nothing; it soaks up the spare width so that the fields stay together on the
    // left.
    tg->setColumnStretch(5, 1);

    auto* options = new QGroupBox(ttext("Schedule Options"));
    name(options, "gbScheduleOptions");
    edtMinColWidth = integerEdit("edtMinColWidth", "Minimum width of schedule columns");
    edtMinRowHeight = integerEdit("edtMinRowHeight", "Minimum height of schedule rows");
    auto* og = new QGridLayout(options);
    og->addWidget(label("lblMinColWidth", "Min column width:", edtMinColWidth), 0, 0);
    og->addWidget(edtMinColWidth, 0, 1);
    og->addWidget(label("lblMinRowHeight", "Min row height:", edtMinRowHeight), 1, 0);
    og->addWidget(edtMinRowHeight, 1, 1);
    og->setColumnStretch(2, 1);

    rgSchedulingType = new QGroupBox(ttext("Scheduling Type"));
    name(rgSchedulingType, "rgSchedulingType");
    rgSchedulingType->setToolTip(
        ttext("Determines whether scheduling is done by individual students or by groups of students"));
    rbStudents = new QRadioButton(ttext("Students"));
    name(rbStudents, "rbStudents");
    rbGroups = new QRadioButton(ttext("Groups"));
    name(rbGroups, "rbGroups");
    // The layout gives both radio buttons the group box as their parent, and sharing a parent is
    // what makes them exclude each other.
    auto* rg = new QVBoxLayout(rgSchedulingType);
    rg->addWidget(rbStudents);
    rg->addWidget(rbGroups);

    auto* autoSchedule = new QGroupBox(ttext("Auto Schedule Options"));
    name(autoSchedule, "gbAutoScheduleOptions");
    edtMaxScheduleTries = integerEdit("edtMaxScheduleTries");
    edtNewClassPostfixFormat = new QLineEdit;
    name(edtNewClassPostfixFormat, "edtNewClassPostfixFormat");
    edtNewClassPostfixFormat->setMaximumWidth(120);
    auto* ag = new QGridLayout(autoSchedule);
    ag->addWidget(label("lblMaxScheduleTries", "Max schedule tries:", edtMaxScheduleTries), 0, 0);
    ag->addWidget(edtMaxScheduleTries, 0, 1);
    ag->addWidget(label("lblNewClassPostfixFormat", "New Class Postfix Format:", edtNewClassPostfixFormat), 1,
                  0);
    ag->addWidget(edtNewClassPostfixFormat, 1, 1);
    ag->setColumnStretch(2, 1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(options, 1);
    middle->addWidget(rgSchedulingType);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(period);
    layout->addLayout(middle);
    layout->addWidget(autoSchedule);
    layout->addStretch();
    return page;
}

QWidget* TfrmOptions::buildScript() {
    auto* page = new QWidget;
    name(page, "tsScheduleScript");
    memScheduleScript = new QPlainTextEdit;
    name(memScheduleScript, "memScheduleScript");
    // Script lines keep their own breaks on screen; long ones scroll sideways.
    memScheduleScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(memScheduleScript);
    return page;
}

// The grid starts with one row and is not allowed to drop below that: loadSites and Delete1Click
// both keep at least one, so there is a cell to type in.
QWidget* TfrmOptions::buildSites() {
    auto* page = new QWidget;
    name(page, "tsSiteEditor");
    auto* grid = new TSiteGrid(1, 2);
    // Set through the local pointer, because TSiteGrid is private to this source and addRow is not
    // part of QTableWidget.
    grid->addRow = [this] { addSiteRow(); };
    sgSites = grid;
    name(sgSites, "sgSites");
    sgSites->setColumnWidth(0, 142);
    sgSites->setColumnWidth(1, 365);
    sgSites->horizontalHeader()->setStretchLastSection(true);
    sgSites->setTabKeyNavigation(true);
    sgSites->setSelectionMode(QAbstractItemView::SingleSelection);
    sgSites->setEditTriggers(QAbstractItemView::AllEditTriggers);
    sgSites->setContextMenuPolicy(Qt::CustomContextMenu);
    pmSites = new QMenu(this);
    name(pmSites, "pmSites");
    Delete1 = pmSites->addAction(ttext("&Delete"));
    name(Delete1, "Delete1");
    Insert1 = pmSites->addAction(ttext("&Insert"));
    name(Insert1, "Insert1");
    connect(Delete1, &QAction::triggered, this, &TfrmOptions::Delete1Click);
    connect(Insert1, &QAction::triggered, this, &TfrmOptions::Insert1Click);
    // For a scrolling widget the position is relative to the viewport, not the frame, so mapping
    // it through sgSites itself would shift the menu by the size of the headers.
    connect(sgSites, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmSites->popup(sgSites->viewport()->mapToGlobal(at)); });
    // Setting items from code raises this signal too. m_filling keeps that from marking the sites
    // as edited; the row handlers set m_sitesChanged themselves.
    connect(sgSites, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling) m_sitesChanged = true;
    });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(sgSites);
    return page;
}

QWidget* TfrmOptions::buildData() {
    auto* page = new QWidget;
    name(page, "tsData");
    auto* backup = new QGroupBox(ttext("Backup Options"));
    name(backup, "gbBackupOptions");
    cbAutoBackup = new QCheckBox(ttext("Auto Backup"));
    name(cbAutoBackup, "cbAutoBackup");
    cbAutoBackup->setToolTip(ttext("Automatically create data backups"));
    edtBackupInterval = integerEdit("edtBackupInterval", "Time interval to perform auto backup");
    // Called here, ahead of the layout code, because it creates diredtBackup, which the path label
    // below needs as its buddy.
    QWidget* backupFolder = folderEdit(diredtBackup, "diredtBackup", "Path where backup files are stored");
    auto* every = new QHBoxLayout;
    every->addWidget(label("lblBackupEvery", "Backup every", edtBackupInterval));
    every->addWidget(edtBackupInterval);
    every->addWidget(label("lblMinutes", "minutes", nullptr));
    every->addStretch();
    auto* bg = new QGridLayout(backup);
    bg->addWidget(cbAutoBackup, 0, 0, 1, 2);
    bg->addLayout(every, 1, 0, 1, 2);
    bg->addWidget(label("lblBackupPath", "Data backup path", diredtBackup), 2, 0);
    bg->addWidget(backupFolder, 2, 1);

    auto* data = new QGroupBox(ttext("Data Options"));
    name(data, "gbDataOptions");
    QWidget* dataFolder = folderEdit(diredtDataLocation, "diredtDataLocation", "Location of data folder");
    cbDefaultDataLocation = new QCheckBox(ttext("Default data location"));
    name(cbDefaultDataLocation, "cbDefaultDataLocation");
    // Hidden, but still in use: it carries DefaultDataLocation from fill to values, so a save
    // hands back what was loaded.
    cbDefaultDataLocation->setVisible(false);
    auto* dg = new QGridLayout(data);
    dg->addWidget(label("lblDataLocation", "Data location:", diredtDataLocation), 0, 0);
    dg->addWidget(dataFolder, 0, 1);
    dg->addWidget(cbDefaultDataLocation, 1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(backup);
    layout->addWidget(data);
    layout->addStretch();
    return page;
}

QWidget* TfrmOptions::buildTerms() {
    auto* page = new QWidget;
    name(page, "tsTerms");
    auto* group = new QGroupBox(ttext("Term Options"));
    name(group, "gbTermOptions");
    auto* g = new QGridLayout(group);
    // Holds the addresses of the member pointers, so the loop can create each edit and store it in
    // its own member.
    const std::tuple<QLineEdit**, const char*, const char*, const char*> rows[] = {
        {&edtStudentTerm, "edtStudentTerm", "lblStudentTerm", "Student:"},
        {&edtClassTerm, "edtClassTerm", "lblClassTerm", "Class:"},
        {&edtInstructorTerm, "edtInstructorTerm", "lblInstructorTerm", "Instructor:"},
        {&edtTermTerm, "edtTermTerm", "lblTermTerm", "Term:"},
        {&edtRoomTerm, "edtRoomTerm", "lblRoomTerm", "Room:"}};
    int r = 0;
    for (const auto& [edit, editName, labelName, text] : rows) {
        *edit = new QLineEdit;
        name(*edit, editName);
        (*edit)->setMaximumWidth(200);
        g->addWidget(label(labelName, text, *edit), r, 0);
        g->addWidget(*edit, r, 1);
        ++r;
    }
    btnDefaults = new QPushButton(ttext("Defaults"));
    name(btnDefaults, "btnDefaults");
    btnDefaults->setToolTip(ttext("Reset term to the original defaults"));
    btnDefaults->setAutoDefault(false);
    connect(btnDefaults, &QPushButton::clicked, this, &TfrmOptions::btnDefaultsClick);
    // After five rows, numbered 0 to 4, r is 5, which puts the button right below the last term.
    g->addWidget(btnDefaults, r, 1, Qt::AlignLeft);
    g->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

// Three states meet on this page: using MAPI turns off the SMTP fields, and authentication governs
// login and password within them. The sender address and the domain stay editable in both modes.
QWidget* TfrmOptions::buildMail() {
    auto* page = new QWidget;
    name(page, "tsEMail");
    auto* smtp = new QGroupBox(ttext("SMTP server options"));
    name(smtp, "gbSMTPServerOptions");
    cbAuthentication = new QCheckBox(ttext("Enable authentication"));
    name(cbAuthentication, "cbAuthentication");
    cbAuthentication->setToolTip(
        ttext("Check this box if your mail server requires password notification before sending mail"));
    connect(cbAuthentication, &QCheckBox::clicked, this, &TfrmOptions::cbAuthenticationClick);
    const auto edit = [](QLineEdit*& e, const char* objectName) {
        e = new QLineEdit;
        name(e, objectName);
    };
    edit(edtLoginID, "edtLoginID");
    edit(edtPassword, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edit(edtHost, "edtHost");
    edit(edtDefaultFromEMail, "edtDefaultFromEMail");
    edtDefaultFromEMail->setToolTip(ttext("The default e-mail address in the from field of any e-mails sent"));
    // Just a warning, like the help file check: a wrong address stays in the field, and an empty
    // one is accepted.
    connect(edtDefaultFromEMail, &QLineEdit::editingFinished, this, [this] {
        const QString address = edtDefaultFromEMail->text();
        if (!address.isEmpty() && !qv::IsValidEMailAddress(address))
            qv::MsgBox(ttext("This is not a valid email address."), qv::MsgIcon::Warning);
    });
    edit(edtDomain, "edtDomain");
    edtSMTPPort = integerEdit("edtSMTPPort");
    auto* g = new QGridLayout(smtp);
    g->addWidget(cbAuthentication, 0, 0, 1, 2);
    m_loginLabel = label("lblLoginID", "Login ID:", edtLoginID);
    m_passwordLabel = label("lblPassword", "Password:", edtPassword);
    QLabel* host = label("lblHost", "SMTP mail host:", edtHost);
    QLabel* port = label("lblSMTPPort", "SMTP port:", edtSMTPPort);
    // These four labels are greyed together with their fields by cbUseMAPIClick. Login and
    // password are also kept apart, since cbAuthenticationClick switches those two alone.
    m_mailLabels = {m_loginLabel, m_passwordLabel, host, port};
    g->addWidget(m_loginLabel, 1, 0);
    g->addWidget(edtLoginID, 1, 1);
    g->addWidget(m_passwordLabel, 2, 0);
    g->addWidget(edtPassword, 2, 1);
    g->addWidget(host, 3, 0);
    g->addWidget(edtHost, 3, 1);
    g->addWidget(label("lblDefaultFromEMail", "Default from e-mail:", edtDefaultFromEMail), 4, 0);
    g->addWidget(edtDefaultFromEMail, 4, 1);
    g->addWidget(label("lblDomain", "Domain:", edtDomain), 5, 0);
    g->addWidget(edtDomain, 5, 1);
    g->addWidget(port, 6, 0);
    g->addWidget(edtSMTPPort, 6, 1);

    auto* mail = new QGroupBox(ttext("Mail Options"));
    name(mail, "gbMailOptions");
    const auto check = [](QCheckBox*& box, const char* objectName, const char* text) {
        box = new QCheckBox(ttext(text));
        name(box, objectName);
    };
    check(cbNotifyOnDrop, "cbNotifyOnDrop", "Notify on class drop");
    check(cbUseMAPI, "cbUseMAPI", "Use MAPI");
    cbUseMAPI->setToolTip(ttext("If checked one of your MAPI e-mail clients will be used to send e-mails"));
    check(cbNotifyOnClassFull, "cbNotifyOnClassFull", "Notify on class full");
    check(cbNotifyOnClassEmpty, "cbNotifyOnClassEmpty", "Notify on class empty");
    connect(cbUseMAPI, &QCheckBox::clicked, this, &TfrmOptions::cbUseMAPIClick);
    auto* mg = new QGridLayout(mail);
    mg->addWidget(cbNotifyOnDrop, 0, 0);
    mg->addWidget(cbUseMAPI, 0, 1);
    mg->addWidget(cbNotifyOnClassFull, 1, 0);
    mg->addWidget(cbNotifyOnClassEmpty, 2, 0);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(smtp);
    layout->addWidget(mail);
    layout->addStretch();
    return page;
}

QWidget* TfrmOptions::buildReports() {
    auto* page = new QWidget;
    name(page, "tsReports");
    auto* group = new QGroupBox(ttext("Report Options"));
    name(group, "gbReportOptions");
    QWidget* folder = folderEdit(diredtReports, "diredtReports", "Location of reports folder");
    auto* g = new QGridLayout(group);
    g->addWidget(label("lblReports", "Reports Location:", diredtReports), 0, 0);
    g->addWidget(folder, 0, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

// Copies v into the widgets and must stay the mirror of values: an option that is handled in one
// but not the other is lost or reset on save. The click handlers run at the end because setChecked
// does not raise clicked.
void TfrmOptions::fill(const qv::OptionsValues& v) {
    m_filling = true;
    edtHelpFile->setText(v.SecHelpFile);
    edtHelpDesc->setText(v.SecHelpDesc);
    // Keeps the whole font, size included, because the edit below can show no more than the name.
    m_font = v.Font;
    edtFont->setText(v.Font.Name);
    cbShowSplash->setChecked(v.ShowSplash);
    cbNoLines->setChecked(v.NoLines);
    cbTeachMoreThanOnce->setChecked(v.TeachClassMoreThanOnceADay);
    cbShowTips->setChecked(v.ShowTips);
    cbSecurity->setChecked(v.SecurityEnabled);
    cbUsersReadOnly->setChecked(v.UsersReadOnly);
    cbTentative->setChecked(v.TentativeUserScheduling);
    edtStart->setText(v.StartTime);
    edtEnd->setText(v.EndTime);
    edtInterval->setText(v.Interval);
    for (int i = 0; i < lbDays->count(); ++i)
        lbDays->item(i)->setSelected(v.Days.contains(lbDays->item(i)->text()));
    edtMinColWidth->setText(v.MinColWidth);
    edtMinRowHeight->setText(v.MinRowHeight);
    // Only 1 means groups. Another number, say 2, shows as Students and is saved as 0 by values.
    rbStudents->setChecked(v.SchedulingType != 1);
    rbGroups->setChecked(v.SchedulingType == 1);
    edtMaxScheduleTries->setText(v.MaxScheduleTries);
    edtNewClassPostfixFormat->setText(v.NewClassPostfixFormat);
    // Works on a copy, as v is const. "a\r\nb" is shown as "a\nb", and values turns it back into
    // "a\r\nb".
    memScheduleScript->setPlainText(QString(v.ScheduleScript).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    loadSites(v.Sites);
    cbAutoBackup->setChecked(v.AutoBackup);
    edtBackupInterval->setText(v.BackupTimerInterval);
    diredtBackup->setText(v.DataBackupPath);
    diredtDataLocation->setText(v.DataPath);
    cbDefaultDataLocation->setChecked(v.DefaultDataLocation);
    edtStudentTerm->setText(v.StudentTerm);
    edtClassTerm->setText(v.ClassTerm);
    edtInstructorTerm->setText(v.InstructorTerm);
    edtTermTerm->setText(v.TermTerm);
    edtRoomTerm->setText(v.RoomTerm);
    cbAuthentication->setChecked(v.Authentication);
    edtLoginID->setText(v.EMailLoginID);
    edtPassword->setText(v.EMailPassword);
    edtHost->setText(v.HostAddress);
    edtDefaultFromEMail->setText(v.DefaultFromEMailAddress);
    edtDomain->setText(v.Domain);
    edtSMTPPort->setText(v.SMTPPort);
    cbNotifyOnDrop->setChecked(v.NotifyOnDrop);
    cbUseMAPI->setChecked(v.UseMAPI);
    cbNotifyOnClassFull->setChecked(v.NotifyOnClassFull);
    cbNotifyOnClassEmpty->setChecked(v.NotifyOnClassEmpty);
    diredtReports->setText(v.ReportsPath);
    // Reset after loadSites and while m_filling is still set, so the dialog starts out with its
    // sites counted as unchanged.
    m_sitesChanged = false;
    m_filling = false;
    // "Use MAPI" hands mail to the desktop's mail program; without one it can only be switched off.
    if (!v.UseMAPI && qv::SystemMailProgram().isEmpty()) {
        cbUseMAPI->setEnabled(false);
        cbUseMAPI->setToolTip(ttext("There is no desktop mail program (xdg-email) on this computer."));
    }
    cbSecurityClick();
    // Must come before cbAuthenticationClick, which asks whether the authentication box is
    // enabled. With MAPI on and authentication ticked, this call disables the box, and the next
    // one therefore leaves login and password off.
    cbUseMAPIClick();
    cbAuthenticationClick();
}

// The caller must have m_filling set, as fill does, or the new items would mark the sites as
// changed. An empty list still gives one row with two blank cells; three sites give three rows.
void TfrmOptions::loadSites(const QList<qv::SiteEntry>& sites) {
    sgSites->setHorizontalHeaderLabels({ttext("Site"), ttext("Network Path")});
    sgSites->setRowCount(std::max<int>(1, int(sites.size())));
    for (int r = 0; r < sgSites->rowCount(); ++r)
        for (int c = 0; c < 2; ++c) {
            const QString text = r < sites.size() ? (c == 0 ? sites[r].name : sites[r].folder) : QString();
            // The table owns the item and deletes the one it replaces, so loading again does not
            // leak.
            sgSites->setItem(r, c, new QTableWidgetItem(text));
        }
}

// Returns the rows as they stand, in grid order, with blank ones included and nothing trimmed.
// item() is null for a cell that was not given an item, and such a cell reads as empty text.
QList<qv::SiteEntry> TfrmOptions::gridSites() const {
    QList<qv::SiteEntry> sites;
    for (int r = 0; r < sgSites->rowCount(); ++r) {
        const QTableWidgetItem* site = sgSites->item(r, 0);
        const QTableWidgetItem* folder = sgSites->item(r, 1);
        sites.append({site ? site->text() : QString(), folder ? folder->text() : QString()});
    }
    return sites;
}

// Takes a snapshot of what is on screen without checking it; numbers and times stay text. OK and
// both schedule time buttons use it, so those buttons work with entries that have not been saved
// yet. Disabled fields are read like the others and keep their values.
qv::OptionsValues TfrmOptions::values() const {
    qv::OptionsValues v;
    v.SecHelpFile = edtHelpFile->text();
    v.SecHelpDesc = edtHelpDesc->text();
    v.Font = m_font;
    v.ShowSplash = cbShowSplash->isChecked();
    v.NoLines = cbNoLines->isChecked();
    v.TeachClassMoreThanOnceADay = cbTeachMoreThanOnce->isChecked();
    v.ShowTips = cbShowTips->isChecked();
    v.SecurityEnabled = cbSecurity->isChecked();
    v.UsersReadOnly = cbUsersReadOnly->isChecked();
    v.TentativeUserScheduling = cbTentative->isChecked();
    v.StartTime = edtStart->text();
    v.EndTime = edtEnd->text();
    v.Interval = edtInterval->text();
    // Days come out in list order, not in the order they were picked: choosing the third day and
    // then the first still gives first, third.
    for (int i = 0; i < lbDays->count(); ++i)
        if (lbDays->item(i)->isSelected()) v.Days.append(lbDays->item(i)->text());
    v.MinColWidth = edtMinColWidth->text();
    v.MinRowHeight = edtMinRowHeight->text();
    v.SchedulingType = rbGroups->isChecked() ? 1 : 0;
    v.MaxScheduleTries = edtMaxScheduleTries->text();
    v.NewClassPostfixFormat = edtNewClassPostfixFormat->text();
    // The editor hands back plain "\n" between lines, so the replacement cannot double a "\r". A
    // script that was stored with bare "\n" is therefore saved with "\r\n".
    v.ScheduleScript = memScheduleScript->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    v.Sites = gridSites();
    // Tells the receiver whether the site rows were touched. It has no counterpart in fill, which
    // resets the flag instead of loading it.
    v.SitesChanged = m_sitesChanged;
    v.AutoBackup = cbAutoBackup->isChecked();
    v.BackupTimerInterval = edtBackupInterval->text();
    v.DataBackupPath = diredtBackup->text();
    v.DataPath = diredtDataLocation->text();
    v.DefaultDataLocation = cbDefaultDataLocation->isChecked();
    v.StudentTerm = edtStudentTerm->text();
    v.ClassTerm = edtClassTerm->text();
    v.InstructorTerm = edtInstructorTerm->text();
    v.TermTerm = edtTermTerm->text();
    v.RoomTerm = edtRoomTerm->text();
    v.Authentication = cbAuthentication->isChecked();
    v.EMailLoginID = edtLoginID->text();
    v.EMailPassword = edtPassword->text();
    v.HostAddress = edtHost->text();
    v.DefaultFromEMailAddress = edtDefaultFromEMail->text();
    v.Domain = edtDomain->text();
    v.SMTPPort = edtSMTPPort->text();
    v.NotifyOnDrop = cbNotifyOnDrop->isChecked();
    v.UseMAPI = cbUseMAPI->isChecked();
    v.NotifyOnClassFull = cbNotifyOnClassFull->isChecked();
    v.NotifyOnClassEmpty = cbNotifyOnClassEmpty->isChecked();
    v.ReportsPath = diredtReports->text();
    return v;
}

// Uses the enum value as the tab index, so the order of OptionsPage must match the order in which
// the constructor adds the pages.
void TfrmOptions::showPage(qv::OptionsPage page) {
    PageControl1->setCurrentIndex(int(page));
}

// The index is -1 when there is no tab; that, or an index past the table, falls back to the
// general topic.
int TfrmOptions::currentHelpContext() const {
    const int i = PageControl1->currentIndex();
    return i >= 0 && i < int(std::size(kPageHelp)) ? kPageHelp[i] : qv::HelpOptions;
}

void TfrmOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateWindow();
    raise();
    // Gives the focus to the page itself, so no field on the first page is active when the window
    // opens. Another page picked before showing is left to the usual focus rules.
    if (PageControl1->currentIndex() == 0) PageControl1->currentWidget()->setFocus();
}

// Greys the boxes without unticking them, so their settings survive while security is off and are
// still saved.
void TfrmOptions::cbSecurityClick() {
    cbUsersReadOnly->setEnabled(cbSecurity->isChecked());
    cbTentative->setEnabled(cbSecurity->isChecked());
}

// Switches the SMTP part off while MAPI is in use. The texts are kept, so going back to SMTP does
// not mean typing them again.
void TfrmOptions::cbUseMAPIClick() {
    const bool smtp = !cbUseMAPI->isChecked();
    // The casts give the list one element type, which a braced list in a for loop needs.
    for (QWidget* w : {static_cast<QWidget*>(cbAuthentication), static_cast<QWidget*>(edtLoginID),
                       static_cast<QWidget*>(edtPassword), static_cast<QWidget*>(edtHost),
                       static_cast<QWidget*>(edtSMTPPort)})
        w->setEnabled(smtp);
    for (QLabel* l : m_mailLabels)
        l->setEnabled(smtp);
}

void TfrmOptions::cbAuthenticationClick() {
    // A ticked box is not enough: the box must also be enabled, so under MAPI the login fields
    // stay off even with authentication ticked.
    const bool on = cbAuthentication->isChecked() && cbAuthentication->isEnabled();
    for (QWidget* w : {static_cast<QWidget*>(edtLoginID), static_cast<QWidget*>(edtPassword),
                       static_cast<QWidget*>(m_loginLabel), static_cast<QWidget*>(m_passwordLabel)})
        w->setEnabled(on);
}

// Runs on each change, and its own setText brings it in again with the corrected text. That second
// round ends at the early return, which requires CorrectedUnsignedInteger to accept its own
// results.
void TfrmOptions::integerEdited(QLineEdit* edit) {
    const QString typed = edit->text();
    const std::optional<QString> fixed = qv::CorrectedUnsignedInteger(typed);
    // No value means that the text can stand as it is.
    if (!fixed) return;
    // The warning quotes what was typed, so it uses the copy taken before the field is corrected.
    qv::MsgBox(qv::OptionsIntegerWarning(typed), qv::MsgIcon::Warning);
    edit->setText(*fixed);
    edit->setCursorPosition(int(fixed->size()));
}

// Runs when Enter is pressed or the focus leaves a time field, and puts the normalized text back.
// An empty warning means there was nothing to object to. setText does not raise editingFinished,
// so this does not call itself.
void TfrmOptions::timeLeft(QLineEdit* edit) {
    QString warning;
    // Without a configuration there is no chosen time format, and hours and minutes are used.
    const QString format = qv::hasConfig() ? qv::config().TimeFormat : QStringLiteral("hh:nn");
    const QString text = qv::NormalizedOptionsTime(edit->text(), format, qv::TimeSettings::fromLocale(), &warning);
    // Cleared before the warning, so that leaving the edit for the message box finds nothing to say.
    edit->setText(text);
    if (!warning.isEmpty()) qv::MsgBox(warning, qv::MsgIcon::Warning);
}

// Edits m_font, which reaches the configuration only through OK. Just the family and the point
// size are taken over; other traits of the chosen font affect no more than this window.
void TfrmOptions::btnFontClick() {
    QFont start = font();
    start.setFamily(m_font.Name);
    // A size of 0 or less means none is stored, so the picker opens at the size this window uses.
    if (m_font.Size > 0) start.setPointSize(m_font.Size);
    // Must be saved before the picker opens, because the preview overwrites the window's font and
    // Cancel has to bring this one back.
    const QFont before = font();
    QFontDialog dialog(start, this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // Every change is tried on this window at once, as a preview.
    connect(&dialog, &QFontDialog::currentFontChanged, this, [this](const QFont& f) { setFont(f); });
    if (dialog.exec() == QDialog::Accepted) {
        const QFont chosen = dialog.selectedFont();
        m_font.Name = chosen.family();
        // pointSize() is -1 for a font measured in pixels. The earlier size is then kept: with 9
        // stored, such a font leaves 9.
        m_font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : m_font.Size;
        setFont(chosen);
    } else {
        setFont(before);
    }
    edtFont->setText(m_font.Name);
}

// Picks one existing file and puts its path into the field. Cancelling leaves the field alone, and
// the configuration is not touched before OK.
void TfrmOptions::btnHelpFileClick() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({ttext("HTML Help Files (*.chm)"), ttext("Windows Help Files (*.hlp)"),
                           ttext("Html Files (*.htm *.html)"), ttext("Word Document (*.doc)"), ttext("Text Files (*.txt)"),
                           ttext("All Files (*)")});
    dialog.setDirectory(qv::hasConfig() ? qv::config().ProgramFolder : QString());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtHelpFile->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

// Acts at once on the start, end and interval now on screen, without waiting for OK. Cancelling
// the dialog afterwards does not undo it from here.
void TfrmOptions::btnRecreateClick() {
    if (!m_dm) return;
    qv::RecreateScheduleTimes(*m_dm, values(), qv::TimeSettings::fromLocale());
}

// Works like btnRecreateClick, with the same snapshot; the days selected in the list travel along
// in its Days.
void TfrmOptions::btnAddDailyClick() {
    if (!m_dm) return;
    qv::AddDailyScheduleTimes(*m_dm, values(), qv::TimeSettings::fromLocale());
}

// Refills the fields and saves nothing until OK. DefaultTerms must return at least five entries,
// in the order student, class, instructor, room, term. That is not the order on the page, where
// term comes before room.
void TfrmOptions::btnDefaultsClick() {
    const QStringList terms = qv::DefaultTerms();
    edtStudentTerm->setText(terms[0]);
    edtClassTerm->setText(terms[1]);
    edtInstructorTerm->setText(terms[2]);
    edtRoomTerm->setText(terms[3]);
    edtTermTerm->setText(terms[4]);
}

// Appends at the end: with three rows the new one gets index 3. The blank items are set under
// m_filling, and the change flag is then raised by hand, because the added row itself counts as an
// edit.
void TfrmOptions::addSiteRow() {
    const int row = sgSites->rowCount();
    m_filling = true;
    sgSites->insertRow(row);
    sgSites->setItem(row, 0, new QTableWidgetItem);
    sgSites->setItem(row, 1, new QTableWidgetItem);
    m_filling = false;
    m_sitesChanged = true;
}

void TfrmOptions::Delete1Click() {
    // currentRow is -1 when no cell is current; the first row is then the one taken.
    const int row = std::max(0, sgSites->currentRow());
    m_filling = true;
    if (sgSites->rowCount() > 1) {
        sgSites->removeRow(row);
    } else {
        // The last remaining row is emptied, not removed, which keeps the grid at one row or more.
        for (int c = 0; c < 2; ++c)
            sgSites->setItem(row, c, new QTableWidgetItem);
    }
    m_filling = false;
    m_sitesChanged = true;
    // Keeps the cursor near the deleted row: removing row 2 of three leaves two rows, and min(2,
    // 1) selects row 1. A missing current column becomes 0.
    sgSites->setCurrentCell(std::min(row, sgSites->rowCount() - 1), std::max(0, sgSites->currentColumn()));
}

// Puts the blank row above the current one: with the cursor in row 1, the new row becomes 1 and
// the old one moves to 2. The cursor then waits in the name cell.
void TfrmOptions::Insert1Click() {
    const int row = std::max(0, sgSites->currentRow());
    m_filling = true;
    sgSites->insertRow(row);
    sgSites->setItem(row, 0, new QTableWidgetItem);
    sgSites->setItem(row, 1, new QTableWidgetItem);
    m_filling = false;
    m_sitesChanged = true;
    sgSites->setCurrentCell(row, 0);
}

// Closes the dialog only when ApplyOptions reports no problem; otherwise it stays open with the
// entries intact, so the user can correct them and press OK again.
void TfrmOptions::OKBtnClick() {
    if (!qv::hasConfig()) return;
    qv::OptionsValues v = values();
    const std::optional<qv::OptionsProblem> problem = qv::ApplyOptions(v, qv::config(), m_dm);
    // The port is shown again from v, since ApplyOptions may have altered it there. This happens
    // on failure too, so the field agrees with the values that were judged.
    edtSMTPPort->setText(v.SMTPPort);
    if (!problem) {
        accept();
        return;
    }
    qv::MsgBox(problem->message, qv::MsgIcon::Warning);
    // The page is brought up first, so that the field is in view when it receives the focus.
    showPage(problem->page);
    // A name that matches no widget leaves the user on the right page without a field picked. Only
    // line edits have their text selected; other widgets just get the focus.
    if (auto* field = findChild<QWidget*>(problem->field)) {
        field->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
    }
}

// Returns true only after OK has applied the options, since accept is called nowhere else here. A
// refusal for lack of rights and a cancelled dialog both give false. The rights are checked before
// the dialog is built, so a refused user sees nothing but the reason.
bool ShowOptions(QWidget* parent, qv::TDM* dm) {
    if (const QString why = qv::RefusalText(qv::Guarded::Options); !why.isEmpty()) {
        qv::MsgBox(why, qv::MsgIcon::Warning);
        return false;
    }
    TfrmOptions dialog(dm, parent);
    return dialog.exec() == QDialog::Accepted;
}
