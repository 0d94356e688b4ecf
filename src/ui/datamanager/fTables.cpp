/*
 * Builds the data manager window and moves it between pages, tables and rows while one navigator
 * follows the data source of the page shown. A change of page or list entry first settles the
 * record being edited; when that is refused, the control goes back to the place remembered in
 * m_page or m_gridEntry. The tables belong to the data module, not to the window, so FormClose
 * runs once, from done or the destructor, to drop edits and clear the index orders. Menu actions
 * depend on the page, the list entry and the tools registered through setToolAvailable.
 */
#include "ui/datamanager/fTables.h"

#include "ui/common/showerror.h"
#include "ui/datamanager/formpage.h"
#include "ui/dbkit/datasource.h"
#include "ui/dbkit/dbnavigator.h"
#include "ui/dbkit/radiogroup.h"
#include "ui/dbkit/tablegrid.h"

#include "core/security/secure.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datamanager/dataviews.h"
#include "core/datastore/datamodule.h"
#include "ui/common/programfont.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using qv::TTable;

// Widgets come first, then menus and tools, then the saved position. The page handler is called by
// hand at the end, because restoring tab 0 changes nothing and would give no signal.
TfrmTables::TfrmTables(qv::TDM& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_detail(new TDataSource(this)) {
    setObjectName(QStringLiteral("frmTables"));
    setWindowTitle(QStringLiteral("Data Manager"));
    // ShowDataManager keeps the dialog on the stack, so Qt must not delete it on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(924, 553);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    lay->setMenuBar(MainMenu1);
    DBNavigator1 = new TDBNavigator(this);
    lay->addWidget(DBNavigator1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setUsesScrollButtons(true);
    PageControl1->tabBar()->setExpanding(false);
    lay->addWidget(PageControl1, 1);

    tabDetail = new QWidget(PageControl1);
    tabDetail->setObjectName(QStringLiteral("tabDetail"));
    auto* detail = new QHBoxLayout(tabDetail);
    detail->setContentsMargins(2, 2, 2, 2);
    detail->setSpacing(2);
    RadioGroup1 = new TRadioGroup(QStringLiteral("Select Data to View"), tabDetail);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    QStringList entries;
    // The buttons keep the order of DataViewEntries, so a button's index is also the entry index
    // that entryTable and the saved LastTable use.
    for (const qv::DataViewEntry& e : qv::DataViewEntries())
        entries << e.caption;
    RadioGroup1->setItems(entries);
    auto* listScroll = new QScrollArea(tabDetail);
    listScroll->setWidget(RadioGroup1);
    listScroll->setWidgetResizable(true);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setFixedWidth(145);
    detail->addWidget(listScroll);
    DBGrid1 = new TDBGrid(tabDetail);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(m_detail);
    detail->addWidget(DBGrid1, 1);
    PageControl1->addTab(tabDetail, QStringLiteral("Detail"));

    // Pages are appended in tab order behind Detail: m_pages[0] is tab 1, m_pages[1] is tab 2. The
    // lookups by page index rely on this offset of one. The tab itself holds the scroll area, not
    // the form page.
    for (const qv::FormPageDef& def : qv::FormPages()) {
        auto* page = new TFormPage(dm, def, PageControl1);
        m_pages << page;
        auto* scroll = new QScrollArea(PageControl1);
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        PageControl1->addTab(scroll, def.caption);
    }

    // The connect steps use the menu actions, and setToolAvailable runs updateMenus, which also
    // reads PageControl1 and RadioGroup1. All of these must therefore exist before the tools are
    // connected.
    buildMenus();
    connectTools();
    connectEditTools();
    connectFindTools();
    connectSqlTools();
    applyTermCaptions();
    qv::ApplyProgramFont(this);

    connect(RadioGroup1, &TRadioGroup::clicked, this, &TfrmTables::RadioGroup1Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmTables::PageControl1Change);
    connect(DBGrid1, &TDBGrid::titleClicked, this, &TfrmTables::DBGrid1TitleClick);

    int lastTable = qv::hasConfig() ? qv::config().LastTable : 0;
    int lastTab = qv::hasConfig() ? qv::config().LastTableTab : 0;
    if (lastTable < 0 || lastTable >= qv::SqlFileEntry) lastTable = 0; // never a SQL file prompt
    // With four form pages count() is 5, so a saved 4 is kept and a saved 5 falls back to the
    // Detail page.
    if (lastTab < 0 || lastTab >= PageControl1->count()) lastTab = 0;
    {
        // Blocked so that the page change does not run before the list entry is restored; it is
        // called once below.
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(lastTab);
    }
    RadioGroup1->setItemIndex(lastTable);
    PageControl1Change();
    RunShowingErrors([&] { m_dm.qryRoomTypes.open(); });
}

// Covers a window destroyed without passing through done. Nothing is asked here: a record still
// being edited is cancelled.
TfrmTables::~TfrmTables() {
    FormClose();
}

// Sets the captions by position, so the entries and m_pages must still be in the order in which
// the constructor added them.
void TfrmTables::applyTermCaptions() {
    const auto& entries = qv::DataViewEntries();
    for (int i = 0; i < entries.size(); ++i)
        RadioGroup1->setItemText(i, qv::ListCaption(entries[i].table));
    for (int i = 0; i < m_pages.size(); ++i) {
        PageControl1->setTabText(i + 1, qv::PageCaption(m_pages[i]->definition()));
        m_pages[i]->applyCaptions();
    }
}

TFormPage* TfrmTables::formPage(const QString& table) const {
    for (TFormPage* p : m_pages)
        if (p->definition().table.compare(table, Qt::CaseInsensitive) == 0) return p;
    return nullptr;
}

// The first form page gives 1 and a table without a page gives -1. The result is never 0, so
// callers can test for a value above 0.
int TfrmTables::pageIndexOf(const QString& table) const {
    TFormPage* p = formPage(table);
    return p ? int(m_pages.indexOf(p)) + 1 : -1;
}

// Null for an index outside the list, including -1 when nothing is chosen, and for an entry
// without a table name. RadioGroup1Click takes null as the sign to show the SQL grid.
TTable* TfrmTables::entryTable(int entry) const {
    const auto& entries = qv::DataViewEntries();
    if (entry < 0 || entry >= entries.size() || entries[entry].table.isEmpty()) return nullptr;
    return m_dm.tableComponent(entries[entry].table);
}

TTable* TfrmTables::detailTable() const {
    return entryTable(RadioGroup1->itemIndex());
}

TDataSource* TfrmTables::currentSource() const {
    const int page = PageControl1->currentIndex();
    return page >= 1 && page <= m_pages.size() ? m_pages[page - 1]->dataSource() : m_detail;
}

// An action that was never registered here stays disabled whatever page is shown, because
// updateMenus checks the set as well as the page.
void TfrmTables::setToolAvailable(QAction* action, bool available) {
    if (available)
        m_toolsAvailable.insert(action);
    else
        m_toolsAvailable.remove(action);
    updateMenus();
}

// Must run after each change of page, list entry or tool set. On Detail with the SQL file entry,
// for example, Copy1 is allowed but Paste1 and Cut1 are not; on a form page all three are off
// while Replace1 stays on.
void TfrmTables::updateMenus() {
    const bool onDetail = PageControl1->currentIndex() == 0;
    const bool sqlEntry = onDetail && RadioGroup1->itemIndex() == qv::SqlFileEntry;
    const auto set = [this](QAction* a, bool enabled) {
        a->setEnabled(enabled && m_toolsAvailable.contains(a));
    };
    set(ReindexTable1, !sqlEntry);
    set(Replace1, !sqlEntry);
    set(Copy1, onDetail);
    set(Paste1, onDetail && !sqlEntry);
    set(Cut1, onDetail && !sqlEntry);
    set(DeleteSelectedRecords1, onDetail && !sqlEntry);
    set(DeleteAllRecords1, !sqlEntry);
    // Set directly, without the check for a registered tool.
    InsertRecord1->setEnabled(!sqlEntry);
    for (QAction* a : {Exporttocsv1, ImportCSVFile1, NewSQLFile1, EditSQLFile1, OpenSQLFile1, ExecuteSQLFile1,
                       Find1, BackupData1, RestoreData1, ExploreBackupFolder1, EmailDataBackup1})
        set(a, true);
}

// True means the caller may move on. A closed table or one that is only browsed passes at once;
// otherwise the typed text goes into the record first, so that modified() can see it. A refused
// update, a failed post or Cancel gives false, and the record stays in editing.
bool TfrmTables::settlePending(TDataSource* source) {
    TTable* t = source ? source->dataSet() : nullptr;
    if (!t || !t->active() || (t->state() != TTable::State::Edit && t->state() != TTable::State::Insert))
        return true;
    // What is typed but not yet in the record counts as a change too.
    if (!source->updateRecord()) return false;
    int answer = qv::BtnNo; // an unchanged record is left without a question
    if (t->modified())
        answer = qv::ConfirmBox(qv::TranslateText(QStringLiteral("Save the changes to the current record?")),
                                qv::BtnYesNoCancel);
    if (answer == qv::BtnYes) return RunShowingErrors([t] { t->post(); });
    if (answer != qv::BtnNo) return false;
    RunShowingErrors([t] { t->cancel(); });
    return true;
}

// The tab widget has already switched when this runs, while the navigator still holds the data
// source of the page being left. That source is the one to settle, and m_page is the page to
// return to.
void TfrmTables::PageControl1Change() {
    TDataSource* previous = DBNavigator1->dataSource();
    if (previous && !settlePending(previous)) {
        // The user stays with the record on the page it is on.
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(m_page);
        return;
    }
    m_page = PageControl1->currentIndex();
    updateMenus();

    const int page = PageControl1->currentIndex();
    if (page == 0) {
        // The SQL file entry is skipped because RadioGroup1Click would ask for a file again on
        // every return to the Detail page.
        if (RadioGroup1->itemIndex() != qv::SqlFileEntry) RadioGroup1Click();
        DBNavigator1->setDataSource(m_detail);
        return;
    }
    TFormPage* form = m_pages.value(page - 1);
    if (!form) return;
    DBNavigator1->setDataSource(form->dataSource());
    // Lookup tables and the room types are opened before the page's own table, and refreshLookups
    // comes last, when its sources are ready. Each opening reports its own error, so one failure
    // does not stop the others.
    for (const QString& name : form->definition().lookupTables)
        if (TTable* t = m_dm.tableComponent(name)) RunShowingErrors([&] { m_dm.OpenTable(*t); });
    if (form->definition().roomTypes)
        RunShowingErrors([&] {
            // Closed and opened again so that the query is run anew.
            m_dm.qryRoomTypes.close();
            m_dm.qryRoomTypes.open();
        });
    if (TTable* t = form->dataSource()->dataSet()) RunShowingErrors([&] { m_dm.OpenTable(*t); });
    form->refreshLookups();
}

// Changes the Detail table: settle the old record, detach the grid, open the new table, attach it.
// The SQL file entry leaves m_gridTable null, so leaving it asks nothing.
void TfrmTables::RadioGroup1Click() {
    if (m_gridTable && m_detail->dataSet() == m_gridTable && !settlePending(m_detail)) {
        const QSignalBlocker block(RadioGroup1);
        RadioGroup1->setItemIndex(m_gridEntry);
        return;
    }
    updateMenus();
    DBGrid1->horizontalHeader()->setSortIndicatorShown(false);
    if (TTable* previous = m_gridTable) {
        if (previous->state() == TTable::State::Edit || previous->state() == TTable::State::Insert)
            previous->cancel();
        previous->flushBuffers();
    }
    // The grid is detached before the next table opens, so it shows no rows of the old table if
    // the opening fails or a SQL file is shown instead.
    m_detail->setDataSet(nullptr);
    m_gridTable = nullptr;

    const int entry = RadioGroup1->itemIndex();
    m_gridEntry = entry;
    TTable* t = entryTable(entry);
    showSqlGrid(!t);
    if (!t) {
        openSqlFile(); // the SQL file entry shows the rows of a chosen file
        return;
    }
    RunShowingErrors([&] {
        m_dm.OpenTable(*t);
        if (t->active()) t->first();
    });
    m_gridTable = t;
    m_detail->setDataSet(t);
    m_detail->notifyRowsChanged();
    // The entry can also be set while a form page is shown, as during construction; the navigator
    // must then stay with that page.
    if (PageControl1->currentIndex() == 0) DBNavigator1->setDataSource(m_detail);
}

void TfrmTables::DBGrid1TitleClick(const QString& field) {
    TTable* t = detailTable();
    if (!t || !t->active()) return;
    t->disableControls();
    try {
        // Security is left in its present order. For other tables the data module names the index
        // that belongs to the clicked field.
        if (RadioGroup1->itemIndex() != qv::DataViewIndexOf(QStringLiteral("Security")))
            t->setIndexName(m_dm.IndexForField(*t, field));
    } catch (const std::exception&) {
        // The order stays as it was.
    }
    // Reached also when the index change throws a std::exception, because the catch above swallows
    // it. Without this call the disableControls above would stay unmatched.
    t->enableControls();
    m_detail->notifyRowsChanged();
    DBGrid1->markSorted(field);
}

void TfrmTables::InsertRecord1Click() {
    DBNavigator1->btnClick(TDBNavigator::nbInsert);
}

// The result tells only whether the key was found. With an empty key the table is still shown and
// opened, but the answer is false.
bool TfrmTables::positionOn(const QString& table, const QString& key) {
    TTable* t = m_dm.tableComponent(table);
    if (!t) return false;
    const int page = pageIndexOf(table);
    if (page > 0) {
        PageControl1->setCurrentIndex(page); // runs the page change
    } else {
        PageControl1->setCurrentIndex(0);
        RadioGroup1->setItemIndex(qv::DataViewIndexOf(table));
    }
    bool found = false;
    RunShowingErrors([&] {
        m_dm.OpenTable(*t);
        if (!t->active()) return;
        if (t->state() == TTable::State::Edit || t->state() == TTable::State::Insert) t->cancel();
        // The empty name selects the primary index, which findKey needs: under another order the
        // key would be compared with the wrong field.
        t->setIndexName(QString());
        if (!key.isEmpty()) found = t->findKey({key});
    });
    if (page <= 0) m_detail->notifyRowsChanged();
    return found;
}

// Returning without QDialog::done keeps the window open, which is how Cancel or a failed save
// stops the closing.
void TfrmTables::done(int result) {
    // Closing never drops a typed change without asking.
    if (!m_closed && !settlePending(DBNavigator1->dataSource())) return;
    FormClose();
    QDialog::done(result);
}

// The guard makes the second call, from the destructor after done, do nothing. The settings are
// saved first, while the page and entry are still as the user left them.
void TfrmTables::FormClose() {
    if (m_closed) return;
    m_closed = true;
    // Each step is told as a warning when it fails, and the next one still runs.
    const auto step = [](const std::function<void()>& f) { RunShowingErrors(f, qv::MsgIcon::Warning); };
    step([&] {
        if (!qv::hasConfig()) return;
        qv::config().LastTable = RadioGroup1->itemIndex() < 0 ? 0 : RadioGroup1->itemIndex();
        qv::config().LastTableTab = PageControl1->currentIndex();
        qv::config().SaveUserSettings();
    });
    step([&] {
        if (TDataSource* s = DBNavigator1->dataSource())
            if (TTable* t = s->dataSet();
                t && (t->state() == TTable::State::Edit || t->state() == TTable::State::Insert))
                t->cancel();
    });
    // Navigator and grid are detached before the tables are reset, so they do not follow those
    // changes.
    DBNavigator1->setDataSource(nullptr);
    DBGrid1->setDataSource(nullptr);
    step([&] {
        m_dm.qry.close();
        m_dm.qry2.close();
    });
    // Runs over all tables of the data module, since several may have been opened or sorted here.
    // Later users find them out of editing and on the primary index.
    for (TTable* t : m_dm.tables())
        step([t] {
            if (t->state() == TTable::State::Edit || t->state() == TTable::State::Insert) t->cancel();
            if (!t->indexName().isEmpty()) t->setIndexName(QString());
        });
}

// Permission is checked before the database, so a refused user learns nothing of its state.
// Without a table name the window opens where it was last left.
void ShowDataManager(QWidget* parent, const QString& table, const QString& key) {
    // Every table, the Security table among them: an administrator's window, however it is reached
    // (the menu, the toolbar, a timetable block's "&Edit class").
    if (const QString refused = qv::RefusalText(qv::Guarded::DataManager); !refused.isEmpty()) {
        qv::MsgBox(refused, qv::MsgIcon::Warning);
        return;
    }
    qv::TDM* dm = qv::TDM::instance();
    if (!dm || !dm->DB.connected()) {
        qv::MsgBox(QStringLiteral("The database is not open."), qv::MsgIcon::Warning);
        return;
    }
    TfrmTables frm(*dm, parent);
    if (!table.isEmpty()) frm.positionOn(table, key);
    frm.exec();
}
