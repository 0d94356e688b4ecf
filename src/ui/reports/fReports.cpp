/*
 * Lets the user pick a report template from a folder tree, set filters and then preview, print or
 * edit it. Selecting a report loads its template and works out which filter lists its statement
 * can use; that result, m_lists, enables the combo boxes and later decides which choices count.
 * runReport loads the template again, reads the data with the current choices, has the pages
 * prepared and hands them to the preview or the printer. The controls are built and filled in the
 * constructor, but the tree is read when the window is first shown. Function members such as
 * print, showPreview, designReport and chooseTemplate replace the built-in step when they are set.
 */
#include "ui/reports/fReports.h"

#include "core/common/busycursor.h"
#include "core/common/files.h"
#include "core/common/prompter.h"
#include "core/common/shell.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/sqlconditions.h"
#include "core/scheduling/filterchoices.h"
#include "core/scheduling/schedule.h"
#include "core/security/secure.h"
#include "ui/common/help.h"
#include "ui/common/programfont.h"
#include "ui/reports/fReportDesigner.h"
#include "ui/reports/fReportPreview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace qv;

namespace {

// PathRole holds the absolute path of reports and subfolders; the top item has none. FolderRole is
// set on folders only, so a report reads it as false.
constexpr int PathRole = Qt::UserRole + 1;
constexpr int FolderRole = Qt::UserRole + 2;

QString tr_(const char* text) {
    return TranslateText(QString::fromUtf8(text));
}

// Stops at one character so that a bare "/" survives; "C:/Reports//" becomes "C:/Reports".
QString withoutSeparator(QString path) {
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))) path.chop(1);
    return path;
}

// The extension may stand anywhere in the name and in any case. Names that begin with the reserved
// prefix are kept out of the tree.
bool isReportFile(const QString& name) {
    return name.contains(QLatin1String(ReportFileExtension), Qt::CaseInsensitive) &&
           !name.startsWith(QLatin1String(ReservedReportPrefix), Qt::CaseInsensitive);
}

// Walks the folder depth first and gives each subfolder a branch, even one without reports. Hidden
// and system entries are listed as well, but names that begin with a dot are skipped.
void addFolder(QTreeWidgetItem* parent, const QString& folder, const QIcon& folderIcon, const QIcon& reportIcon) {
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& e : entries) {
        if (e.fileName().startsWith(QLatin1Char('.'))) continue;
        if (e.isDir()) {
            auto* branch = new QTreeWidgetItem(parent, {e.fileName()});
            branch->setIcon(0, folderIcon);
            branch->setData(0, FolderRole, true);
            branch->setData(0, PathRole, e.absoluteFilePath());
            addFolder(branch, e.absoluteFilePath(), folderIcon, reportIcon);
        } else if (isReportFile(e.fileName())) {
            auto* node = new QTreeWidgetItem(parent, {FileBaseName(e.fileName())});
            node->setIcon(0, reportIcon);
            node->setData(0, PathRole, e.absoluteFilePath());
        }
    }
    // Sorted by caption once the children are in place, so folders and reports mix in one
    // alphabetical order.
    parent->sortChildren(0, Qt::AscendingOrder);
}

// The list begins with a blank entry that stands for "no filter". A failed query is swallowed and
// still returns at least that entry, so the window opens even when a table cannot be read.
QStringList keys(TDM& dm, const char* sql) {
    QStringList out{QString()};
    try {
        for (const QVariant& v : dm.DB.column(QLatin1String(sql))) out << v.toString();
    } catch (const EngineError&) {
    }
    return out;
}

// Replaces the entries and selects `current`, falling back to the first entry when it is not among
// them; for lists made by keys() that is the blank one.
void fill(QComboBox* box, const QStringList& items, const QString& current) {
    box->clear();
    box->addItems(items);
    const int at = box->findText(current);
    box->setCurrentIndex(at >= 0 ? at : 0);
}

} // namespace

// The order matters: startFromScheduleFilter looks its values up among the entries that fillLists
// has put into the boxes, and both need the controls from buildWindow.
TfrmReports::TfrmReports(TDM& dm, TConfig& config, QWidget* parent) : QDialog(parent), m_dm(dm), m_config(config) {
    setObjectName(QStringLiteral("frmReports"));
    setWindowTitle(tr_("Reporting"));
    buildWindow();
    ApplyProgramFont(this);
    fillLists();
    startFromScheduleFilter();
    applyLists();
}

// Defined here, where QPrinter is a complete type, because destroying m_printer deletes the
// printer it owns.
TfrmReports::~TfrmReports() = default;

// Creates the controls, lays them out and connects them; the lists stay empty until fillLists.
void TfrmReports::buildWindow() {
    MainMenu1 = new QMenuBar(this);
    auto action = [this](QMenu* menu, const char* name, const char* text) {
        QAction* a = menu->addAction(tr_(text));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    QMenu* file = MainMenu1->addMenu(tr_("&File"));
    PrintPreview1 = action(file, "PrintPreview1", "Print Pre&view");
    Print1 = action(file, "Print1", "&Print");
    PrintSetup1 = action(file, "PrintSetup1", "Print &Setup");
    file->addSeparator();
    RefreshReportsList1 = action(file, "RefreshReportsList1", "&Refresh Reports List");
    file->addSeparator();
    Close1 = action(file, "Close1", "&Close");
    QMenu* custom = MainMenu1->addMenu(tr_("Custom &Reports"));
    // The submenu's own action is kept so that the whole submenu can be switched on or off in one
    // step at the end of this method.
    CustomReports1 = custom->menuAction();
    CustomReports1->setObjectName(QStringLiteral("CustomReports1"));
    NewReport1 = action(custom, "NewReport1", "&New Report");
    EditReport1 = action(custom, "EditReport1", "&Edit Report");
    PrintReport1 = action(custom, "PrintReport1", "&Print Report");
    PreviewReport1 = action(custom, "PreviewReport1", "Pre&view Report");
    QMenu* help = MainMenu1->addMenu(tr_("&Help"));
    Reporting1 = action(help, "Reporting1", "&Reporting");
    CustomReporting1 = action(help, "CustomReporting1", "&Custom Reporting");
    ReportDesigner1 = action(help, "ReportDesigner1", "Report &Designer");

    tvReports = new QTreeWidget(this);
    tvReports->setObjectName(QStringLiteral("tvReports"));
    tvReports->setHeaderHidden(true);

    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(180);
        return c;
    };
    lblStudent = label("lblStudent");
    lblInstructor = label("lblInstructor");
    lblClass = label("lblClass");
    lblRoom = label("lblRoom");
    lblTerm = label("lblTerm");
    cboStudent = combo("cboStudent");
    cboInstructor = combo("cboInstructor");
    cboClass = combo("cboClass");
    cboRoom = combo("cboRoom");
    cboTerm = combo("cboTerm");
    // A scheduling type other than 0 means the first list holds groups instead of students. The
    // same test is made in fillLists, reportSelected and runReport, and the four have to agree or
    // the label, the entries and the filter would speak of different things.
    const bool groups = m_config.SchedulingType != 0;
    lblStudent->setText(groups ? tr_("Group:") : m_config.StudentTerm + QLatin1Char(':'));
    lblInstructor->setText(m_config.InstructorTerm + QLatin1Char(':'));
    lblClass->setText(m_config.ClassTerm + QLatin1Char(':'));
    lblRoom->setText(m_config.RoomTerm + QLatin1Char(':'));
    lblTerm->setText(m_config.TermTerm + QLatin1Char(':'));

    auto* rgDateFilter = new QGroupBox(tr_("Date filter"), this);
    rgDateFilter->setObjectName(QStringLiteral("rgDateFilter"));
    rbTerm = new QRadioButton(tr_("Term"), rgDateFilter);
    rbTerm->setObjectName(QStringLiteral("rbTerm"));
    rbDate = new QRadioButton(tr_("Date"), rgDateFilter);
    rbDate->setObjectName(QStringLiteral("rbDate"));
    auto* rg = new QHBoxLayout(rgDateFilter);
    rg->addWidget(rbTerm);
    rg->addWidget(rbDate);
    dtpDate = new QDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    memSQL = new QPlainTextEdit(this);
    memSQL->setObjectName(QStringLiteral("memSQL"));
    // Tab moves on to the next control instead of putting a tab character into the SQL text.
    memSQL->setTabChangesFocus(true);
    memSQL->setMaximumHeight(70);

    auto* filters = new QGridLayout;
    int row = 0;
    // The row number is raised only with the second widget, so a label and its box share a row.
    for (auto [l, c] : {std::pair<QLabel*, QWidget*>{lblStudent, cboStudent}, {lblInstructor, cboInstructor},
                        {lblClass, cboClass}, {lblRoom, cboRoom}, {lblTerm, cboTerm}}) {
        l->setBuddy(c);
        filters->addWidget(l, row, 0);
        filters->addWidget(c, row++, 1);
    }
    filters->addWidget(rgDateFilter, row++, 0, 1, 2);
    filters->addWidget(dtpDate, row++, 1);
    auto* sqlLabel = new QLabel(tr_("SQL Filter:"), this);
    sqlLabel->setObjectName(QStringLiteral("lblSQL"));
    filters->addWidget(sqlLabel, row++, 0, 1, 2);
    filters->addWidget(memSQL, row++, 0, 1, 2);
    // `row` is now one past the last used row; giving that empty row the stretch keeps the filters
    // together at the top.
    filters->setRowStretch(row, 1);

    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(tr_(text), this);
        b->setObjectName(QLatin1String(name));
        // Without this, a dialog button becomes the default as soon as it has the focus, and Enter
        // would no longer mean Preview.
        b->setAutoDefault(false);
        return b;
    };
    bitbtnPreview = button("bitbtnPreview", "Pre&view");
    bitbtnPreview->setDefault(true);
    bitbtnPrint = button("bitbtnPrint", "&Print");
    btnEdit = button("btnEdit", "&Edit");
    btnEdit->setToolTip(tr_("Print selected report"));
    btnCancel = button("btnCancel", "&Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {bitbtnPreview, bitbtnPrint, btnEdit, btnCancel}) buttons->addWidget(b);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto* middle = new QHBoxLayout;
    middle->addWidget(tvReports, 1);
    middle->addLayout(filters);
    auto* body = new QVBoxLayout(this);
    body->setMenuBar(MainMenu1);
    body->addLayout(middle, 1);
    body->addLayout(buttons);
    body->addWidget(StatusBar1);
    resize(760, 520);

    connect(tvReports, &QTreeWidget::currentItemChanged, this, [this] { reportSelected(); });
    // A double click on a folder, or on the top item, which has no parent, only opens or closes
    // the branch.
    connect(tvReports, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->parent() && !item->data(0, FolderRole).toBool()) previewSelected(false);
    });
    connect(bitbtnPreview, &QPushButton::clicked, this, [this] { previewSelected(false); });
    connect(PrintPreview1, &QAction::triggered, this, [this] { previewSelected(false); });
    connect(bitbtnPrint, &QPushButton::clicked, this, [this] { previewSelected(true); });
    connect(Print1, &QAction::triggered, this, [this] { previewSelected(true); });
    connect(btnEdit, &QPushButton::clicked, this, &TfrmReports::editSelected);
    connect(PrintSetup1, &QAction::triggered, this, &TfrmReports::printSetup);
    connect(RefreshReportsList1, &QAction::triggered, this, &TfrmReports::LoadReportTree);
    connect(Close1, &QAction::triggered, this, &QDialog::reject);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(NewReport1, &QAction::triggered, this, [this] { openDesigner(QString()); });
    connect(EditReport1, &QAction::triggered, this, [this] { customReport(0); });
    connect(PrintReport1, &QAction::triggered, this, [this] { customReport(1); });
    connect(PreviewReport1, &QAction::triggered, this, [this] { customReport(2); });
    connect(Reporting1, &QAction::triggered, this, [] { ShowHelpContext(HelpReporting); });
    connect(CustomReporting1, &QAction::triggered, this, [] { ShowHelpContext(HelpCustomReporting); });
    connect(ReportDesigner1, &QAction::triggered, this, [] { ShowHelpContext(HelpReportDesigner); });
    // The two radio buttons exclude each other, so following rbTerm covers a switch in either
    // direction.
    connect(rbTerm, &QRadioButton::toggled, this, [this] { dateFilterChanged(); });
    // Also fires when code changes the class. While fillLists runs this is harmless, because
    // classChosen ignores an empty class; startFromScheduleFilter blocks the signal.
    connect(cboClass, &QComboBox::currentTextChanged, this, [this] { classChosen(); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowHelpContext(HelpReporting); });

    CustomReports1->setEnabled(CurrentRights().administrator);
}

// Fills the boxes from the database and selects the first entry of each. Nothing here depends on
// the selected report; that only decides which boxes are enabled.
void TfrmReports::fillLists() {
    const Rights rights = CurrentRights();
    const bool groups = m_config.SchedulingType != 0;
    QStringList students{QString()};
    try {
        // The flag is true only with security on and a user who is not an administrator; the login
        // id goes with it so that the choices can be limited to that user.
        students << StudentChoices(m_dm, groups, rights.securityOn && !rights.administrator, rights.loginId);
    } catch (const EngineError&) {
    }
    // The first of equal entries is kept, so the blank one stays in front even if the choices
    // bring a blank of their own.
    students.removeDuplicates();
    fill(cboStudent, students, QString());
    fill(cboInstructor, keys(m_dm, "SELECT InstructorID FROM Instructors ORDER BY InstructorID"), QString());
    fill(cboClass, keys(m_dm, "SELECT Class FROM Classes ORDER BY Class"), QString());
    fill(cboRoom, keys(m_dm, "SELECT RoomID FROM Rooms ORDER BY RoomID"), QString());
    QStringList terms = keys(m_dm, "SELECT TermID FROM Terms ORDER BY TermID");
    // Never runs on an empty list, because keys() puts the blank entry in even when its query
    // fails.
    terms.removeFirst(); // terms have no empty entry
    fill(cboTerm, terms, QString());
}

// Copies the filter of the schedule that is loaded into the controls. `none` stands in when there
// is no schedule, and it is declared first so that the pointer to it stays valid to the end of the
// method.
void TfrmReports::startFromScheduleFilter() {
    TSchedule none;
    const TSchedule* loaded = &none;
    try {
        loaded = &schedule();
    } catch (const std::exception&) {
        // No filter loaded (a window opened without the main window): the controls start empty.
    }
    const TSchedule& s = *loaded;
    // Selecting a class would otherwise run classChosen, which looks up the class's term and moves
    // the term box away from its current entry.
    const QSignalBlocker block(cboClass);
    // The entries are copied out first because fill() clears the box before adding them again. The
    // net effect is to select the room filter, or the blank entry when that room is not listed.
    fill(cboRoom, [&] { QStringList l; for (int i = 0; i < cboRoom->count(); ++i) l << cboRoom->itemText(i); return l; }(), s.RoomFilter);
    // findText returns -1 for an unknown value; qMax turns that into entry 0, the blank one. The
    // next two boxes work the same way.
    cboClass->setCurrentIndex(qMax(0, cboClass->findText(s.ClassFilter)));
    cboInstructor->setCurrentIndex(qMax(0, cboInstructor->findText(s.InstructorFilter)));
    cboStudent->setCurrentIndex(qMax(0, cboStudent->findText(s.StudentFilter)));
    // Terms have no blank entry to fall back on, so an unknown term leaves the current one
    // selected.
    if (const int t = cboTerm->findText(s.TermFilter); t >= 0) cboTerm->setCurrentIndex(t);
    memSQL->setPlainText(s.SQLFilter);
    (s.DateFilterType == 1 ? rbDate : rbTerm)->setChecked(true);
    // Called directly because the signal is not enough: with neither button checked yet, checking
    // rbDate leaves rbTerm as it was, and its toggled signal does not fire.
    dateFilterChanged();
}

// Only the first showing loads the tree and sets the date; later ones keep what the user has
// chosen. Loading waits until now because it may ask about a missing folder, and the question then
// has its window behind it.
void TfrmReports::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    LoadReportTree();
    // A configured report date wins; without a valid one the date starts at today.
    dtpDate->setDate(m_config.ReportDate.isValid() ? m_config.ReportDate : QDate::currentDate());
}

// Rebuilds the tree from the report folder. Each way out before the clear leaves the old tree
// standing, so a folder that has gone missing does not empty the list.
void TfrmReports::LoadReportTree() {
    QString folder = m_config.ReportsPath;
    const QString fallback = QDir(m_config.DataPath).filePath(QStringLiteral("Reports")) + QLatin1Char('/');
    // The default folder is offered only when it exists itself. Accepting stores it in the
    // settings for good; refusing ends the call without a further message.
    if (!QFileInfo(folder).isDir() && QFileInfo(fallback).isDir()) {
        const QString question = tr_("The report folder:") + QLatin1Char(' ') + QDir::toNativeSeparators(folder) +
                                 QLatin1Char(' ') + tr_("does not exist. Use default folder?");
        if (ConfirmBox(question, BtnYesNo) == BtnYes) {
            m_config.ReportsPath = fallback;
            m_config.SaveSettings();
            folder = fallback;
        } else {
            return;
        }
    }
    // Reached with a missing folder only when the default one is missing too.
    if (!QFileInfo(folder).isDir()) {
        MsgBox(tr_("The report folder:") + QLatin1Char(' ') + QDir::toNativeSeparators(folder) + QLatin1Char(' ') +
                   tr_("does not exist."),
               MsgIcon::Warning);
        return;
    }
    tvReports->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon reportIcon = style()->standardIcon(QStyle::SP_FileIcon);
    // The caption is the folder path without its closing separator, in the platform's own
    // notation. Code that needs a report recognises this item by its missing parent.
    auto* root = new QTreeWidgetItem(tvReports, {QDir::toNativeSeparators(withoutSeparator(folder))});
    root->setIcon(0, folderIcon);
    root->setData(0, FolderRole, true);
    addFolder(root, folder, folderIcon, reportIcon);
    root->setExpanded(true);
}

// Works out which filter lists the newly selected report can use. Selecting a folder, or nothing,
// keeps the lists of the report selected before.
void TfrmReports::reportSelected() {
    QTreeWidgetItem* item = tvReports->currentItem();
    if (!item || !item->parent() || item->data(0, FolderRole).toBool()) return;
    try {
        const ReportTemplate t = LoadReportTemplate(item->data(0, PathRole).toString());
        m_lists = EnabledReportFilters(t.statement(), m_config.SchedulingType != 0);
        StatusBar1->clearMessage();
    } catch (const ReportTemplateError& e) {
        // A template that cannot be loaded resets the lists, and the reason goes to the status bar
        // instead of a message box, so moving through the tree is not interrupted.
        m_lists = {};
        StatusBar1->showMessage(e.message());
    }
    applyLists();
}

// Only enables or disables; a disabled box keeps its text, so the choice is back when a report
// that uses it is selected. The term and date controls do not depend on the report and are left to
// dateFilterChanged.
void TfrmReports::applyLists() {
    const std::pair<QLabel*, QComboBox*> lists[] = {
        {lblStudent, cboStudent}, {lblInstructor, cboInstructor}, {lblClass, cboClass}, {lblRoom, cboRoom}};
    // Must stay in the order of the pairs above, since the loop matches them by index.
    const bool on[] = {m_lists.student, m_lists.instructor, m_lists.klass, m_lists.room};
    for (int i = 0; i < 4; ++i) {
        lists[i].first->setEnabled(on[i]);
        lists[i].second->setEnabled(on[i]);
    }
}

void TfrmReports::dateFilterChanged() {
    const bool byTerm = rbTerm->isChecked();
    cboTerm->setEnabled(byTerm);
    lblTerm->setEnabled(byTerm);
    dtpDate->setEnabled(!byTerm);
}

// Choosing a class moves the term box to that class's term, so the two filters do not contradict
// each other. Filtering by date, an empty class or a term that is not listed changes nothing.
void TfrmReports::classChosen() {
    if (!rbTerm->isChecked() || cboClass->currentText().isEmpty()) return;
    const QString term = m_dm.TermOfClass(cboClass->currentText());
    if (const int at = cboTerm->findText(term); at >= 0) cboTerm->setCurrentIndex(at);
}

// Takes every control as it stands, disabled ones included. Term and date are both filled in and
// dateFilter tells which one counts; whether a list counts is passed separately, in the `lists` of
// the run input.
ReportFilter TfrmReports::filterChoices() const {
    ReportFilter f;
    f.student = cboStudent->currentText();
    f.instructor = cboInstructor->currentText();
    f.klass = cboClass->currentText();
    f.room = cboRoom->currentText();
    f.dateFilter = rbDate->isChecked() ? ReportDateFilter::Date : ReportDateFilter::Term;
    f.term = cboTerm->currentText();
    f.date = dtpDate->date();
    f.sql = memSQL->toPlainText();
    return f;
}

// Returns the selected report's path, or an empty string after telling the user why there is none,
// so callers need no message of their own.
QString TfrmReports::selectedReportFile(bool forEdit) {
    // No top item means no folder was loaded; a top item without children means the folder had
    // nothing to show. A tree that holds only folders passes this test and is caught by the next
    // one.
    if (!tvReports->topLevelItemCount() || !tvReports->topLevelItem(0)->childCount()) {
        MsgBox(forEdit ? tr_("There are no reports to edit.") : tr_("There are no reports to print."), MsgIcon::Warning);
        return {};
    }
    QTreeWidgetItem* item = tvReports->currentItem();
    if (!item || !item->parent() || item->data(0, FolderRole).toBool()) {
        MsgBox(tr_("You must select a report first."), MsgIcon::Warning);
        return {};
    }
    const QString file = item->data(0, PathRole).toString();
    // The file may have been moved or deleted since the tree was read.
    if (!QFileInfo(file).isFile()) {
        MsgBox(tr_("Missing report file:") + QLatin1Char(' ') + QDir::toNativeSeparators(file) + QLatin1Char('.'),
               MsgIcon::Warning);
        return {};
    }
    return file;
}

// Runs one template from file to finished pages. True means the pages were handed on, not that
// they were printed: cancelling the printer dialog still counts as a run.
bool TfrmReports::runReport(const QString& file, bool toPrinter) {
    // customReport comes here without going through selectedReportFile, so the file has to be
    // checked again.
    if (!QFileInfo(file).isFile()) {
        MsgBox(QDir::toNativeSeparators(file) + QLatin1Char(' ') + tr_("does not exist."), MsgIcon::Warning);
        return false;
    }
    StatusBar1->clearMessage();
    try {
        // Read afresh on each run, so changes saved in the designer take effect without selecting
        // the report again.
        ReportTemplate t = LoadReportTemplate(file);
        HasDefaultPrinter();
        ReportRunInput in;
        in.filter = filterChoices();
        const bool groups = m_config.SchedulingType != 0;
        const ReportFilterLists own = EnabledReportFilters(t.statement(), groups);
        // A list counts only if it is enabled in the window and this template's statement can use
        // it. The two differ when a file from the Custom Reports menu is run: with student and
        // room enabled in the window and a statement that takes class and room, only the room
        // filters.
        in.lists = {m_lists.student && own.student, m_lists.instructor && own.instructor, m_lists.klass && own.klass,
                    m_lists.room && own.room};
        in.timetable = TimetableSettings::fromConfig(m_config);
        in.noLines = m_config.NoLines;
        bool general = false;
        // The second dataset is read only for a template with a master data band bound to it;
        // other templates are spared the extra query.
        for (const ReportBand& b : t.bands)
            general = general || (b.type == BandType::MasterData &&
                                  b.dataset.compare(QLatin1String(ReportDataset2), Qt::CaseInsensitive) == 0);
        const BusyCursor busy;
        // The statement is checked together with the user's SQL first, and the dataset is read
        // only when the check reports nothing. An SQL filter of nothing but spaces is passed on as
        // an empty condition.
        if (general && CheckReportStatement(m_dm.DB, t.statement(), in.filter.sql).isEmpty())
            in.general = ReadReportDataset(m_dm.DB,
                                           AddWhereCondition(t.statement(), in.filter.sql.trimmed().isEmpty()
                                                                                 ? QString()
                                                                                 : ConditionUnit(in.filter.sql)),
                                           QLatin1String(ReportDataset2));
        // Without a connected in-memory database there is no temporary schedule table to offer,
        // and a null pointer says so.
        TTable* scheduleTable = m_dm.Memory.connected() ? &m_dm.tblScheduleTmp : nullptr;
        const ReportRunData data = PrepareReportData(t, m_dm.DB, in, scheduleTable);
        const PreparedReport pages = PrepareReport(t, data.datasets());
        // m_printer is null until Print Setup has been used; PrintReport then works with a printer
        // of its own.
        if (toPrinter) {
            if (print) print(pages);
            else PrintReport(this, pages, m_printer.get());
        } else {
            if (showPreview) showPreview(pages);
            else ShowReportPreview(this, pages);
        }
        return true;
    } catch (const ReportRunError& e) {
        // Sorted by the ending of the English message: invalid SQL gets a box that must be
        // answered, other errors only the status bar. Changing that wording where the error is
        // raised would move it to the status bar without notice.
        if (e.message().endsWith(QLatin1String(" is not valid SQL.")))
            MsgBox(e.message(), MsgIcon::Warning);
        else
            StatusBar1->showMessage(e.message());
    } catch (const ReportTemplateError& e) {
        StatusBar1->showMessage(e.message());
    } catch (const EngineError& e) {
        StatusBar1->showMessage(e.message());
    }
    return false;
}

void TfrmReports::previewSelected(bool toPrinter) {
    const QString file = selectedReportFile(false);
    if (!file.isEmpty()) runReport(file, toPrinter);
}

void TfrmReports::editSelected() {
    const QString file = selectedReportFile(true);
    if (!file.isEmpty()) openDesigner(file);
}

// An empty file name starts a new report. The current choices go along so that the designer's
// preview filters as this window would.
void TfrmReports::openDesigner(const QString& file) {
    if (designReport) {
        designReport(file);
    } else {
        ReportRunInput in;
        in.filter = filterChoices();
        in.lists = m_lists;
        in.timetable = TimetableSettings::fromConfig(m_config);
        in.noLines = m_config.NoLines;
        // `in` is a local variable passed by address, which works because the designer is modal
        // and returns only when it is closed.
        ShowReportDesigner(this, m_dm, m_config, file, &in);
    }
    // A report saved under a new name belongs in the tree; the chosen one stays chosen.
    const QString chosen = tvReports->currentItem() ? tvReports->currentItem()->data(0, PathRole).toString() : QString();
    // Reloading deletes the tree's items, which is why the selection was remembered as a path and
    // not as a pointer.
    LoadReportTree();
    if (chosen.isEmpty()) return;
    // Making the item current again fires reportSelected, so the enabled lists follow the
    // statement as it was just saved. If the top item was selected there is no path, and nothing
    // is restored.
    for (QTreeWidgetItemIterator it(tvReports); *it; ++it)
        if ((*it)->data(0, PathRole).toString() == chosen) tvReports->setCurrentItem(*it);
}

// Works on a file picked from disk instead of the tree: action 0 edits it, 1 prints it and 2
// previews it. The file may lie outside the report folder, and cancelling the choice ends the
// call.
void TfrmReports::customReport(int action) {
    QString file;
    if (chooseTemplate) {
        file = chooseTemplate(this);
    } else {
        QFileDialog dialog(this);
        dialog.setDirectory(m_config.ReportsPath);
        dialog.setNameFilters({QStringLiteral("Custom Report (*.fr3)"), QStringLiteral("Any File (*)")});
        dialog.setDefaultSuffix(QStringLiteral("FR3"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) file = dialog.selectedFiles().first();
    }
    if (file.isEmpty()) return;
    if (action == 0) openDesigner(file);
    else runReport(file, action == 1);
}

// The printer is made on first use and kept for the life of the window. The dialog stores its
// choices in it and nothing is printed here; runReport passes the same printer to PrintReport,
// whose dialog then opens with those choices.
void TfrmReports::printSetup() {
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setWindowTitle(tr_("Print Setup"));
    dialog.exec();
}

// Does nothing when no data module exists, since the window keeps a reference to it and reads its
// lists while being built.
void ShowReports(QWidget* parent) {
    TDM* dm = TDM::instance();
    if (!dm) return;
    TfrmReports window(*dm, config(), parent);
    window.exec();
}
