/*
 * Builds a four-page wizard that reads a delimited text file, lets the user settle delimiter,
 * formats, target table and column order, and then checks or imports the rows. ShowImportCsv picks
 * and loads the file before the dialog appears; loadFile keeps the whole text in m_text, and every
 * grid is filled by splitting that text again. Moving forward with nextPage copies a page's
 * controls into members, and the later steps work from those members, not from the controls. The
 * arrangement grid's model holds the records that runImport hands to ImportIntoTable, so
 * inserting, deleting or dragging columns there changes what is imported.
 */
#include "ui/datamanager/fImportCsv.h"

#include "core/common/busycursor.h"
#include "core/common/datetimes.h"
#include "core/common/prompter.h"
#include "core/config/translate.h"
#include "core/datamanager/csvimport.h"
#include "core/datamanager/importformats.h"
#include "core/datastore/datamodule.h"
#include "ui/common/showerror.h"
#include "ui/datamanager/fTables.h"
#include "ui/datamanager/importgrid.h"
#include "ui/dbkit/datasource.h"
#include "ui/dbkit/tablegrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv;

namespace {

// The values are the indexes of the pages in PageControl1, so their order must match the order of
// the addWidget calls in the constructor. updateButtons also compares them by size, which makes
// the order of the pages part of its logic.
enum Page { DelimiterPage, FormatsPage, TablePage, ArrangePage };
// Limits the rows of the first page's preview only; fillArrangement passes no such limit, since
// its records are the ones to be imported.
constexpr int kPreviewLines = 25;

QLabel* caption(const char* text, QWidget* parent) {
    auto* l = new QLabel(TranslateText(QString::fromUtf8(text)), parent);
    l->setWordWrap(true);
    return l;
}

// A page of the wizard with its heading; the page's layout.
QVBoxLayout* startPage(QWidget*& page, const char* name, const char* heading) {
    // The page is made without a parent and handed back through the reference; adding it to
    // PageControl1 gives it its owner.
    page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* v = new QVBoxLayout(page);
    v->addWidget(caption(heading, page));
    return v;
}

// An edit for a single character. The readers of these fields take at(0), so they only have to
// deal with an empty text, not with a longer one.
QLineEdit* charEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(1);
    e->setFixedWidth(40);
    return e;
}

} // namespace

// The two grid models and the data source are made before the body runs because the page builders
// attach them to their views. The pages must in turn exist before the table list is filled and the
// locale's formats are set, as both write into controls the builders create.
TfrmImportCSV::TfrmImportCSV(TDM& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_preview(new TImportGridModel(this)), m_arrange(new TImportGridModel(this)),
      m_source(new TDataSource(this)) {
    setObjectName(QStringLiteral("frmImportCSV"));
    setWindowTitle(TranslateText(QStringLiteral("Import Text Wizard")));
    resize(760, 560);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilters(
        {QStringLiteral("Text files (*.txt *.csv *.tab *.asc)"), QStringLiteral("All files (*)")});
    OpenDialog1->setDefaultSuffix(QStringLiteral("CSV"));
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addWidget(buildDelimiterPage());
    PageControl1->addWidget(buildFormatsPage());
    PageControl1->addWidget(buildTablePage());
    PageControl1->addWidget(buildArrangePage());

    const auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(TranslateText(QString::fromUtf8(text)), this);
        b->setObjectName(QString::fromLatin1(name));
        // A focused push button in a dialog would otherwise take over as the default; this way
        // Enter stays with Next, which is made the default below.
        b->setAutoDefault(false);
        return b;
    };
    btnCheck = button("btnCheck", "Check only");
    btnBack = button("btnBack", "&Back");
    btnNext = button("btnNext", "&Next");
    btnFinish = button("btnFinish", "&Finish");
    btnCancel = button("btnCancel", "&Cancel");
    btnNext->setDefault(true);
    connect(btnBack, &QPushButton::clicked, this, &TfrmImportCSV::previousPage);
    connect(btnNext, &QPushButton::clicked, this, &TfrmImportCSV::nextPage);
    connect(btnFinish, &QPushButton::clicked, this, &TfrmImportCSV::finish);
    connect(btnCheck, &QPushButton::clicked, this, &TfrmImportCSV::checkOnly);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCheck);
    buttons->addStretch();
    for (QPushButton* b : {btnBack, btnNext, btnFinish, btnCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // Start: the tables, and the formats of the user's settings until the file says otherwise.
    QStringList tables;
    for (const TTable* t : m_dm.tables())
        tables << t->tableName();
    tables.sort(Qt::CaseInsensitive);
    lstTables->addItems(tables);
    proposeFromLocale();
    PageControl1->setCurrentIndex(DelimiterPage);
    updateButtons();
}

TfrmImportCSV::~TfrmImportCSV() = default;

// Builds the first page. Each change here refills the preview from m_text, while the delimiter
// that the import uses is fixed only when nextPage leaves the page.
QWidget* TfrmImportCSV::buildDelimiterPage() {
    QWidget* page = nullptr;
    QVBoxLayout* v =
        startPage(page, "tabDelimiter",
                  "What delimiter separates the fields? Select the appropriate delimiter and see how your "
                  "text is affected in the preview below.");
    auto* group =
        new QGroupBox(TranslateText(QStringLiteral("Choose the delimiter that separates your fields")), page);
    group->setObjectName(QStringLiteral("grpDelimiter"));
    auto* h = new QHBoxLayout(group);
    rgDelimiter = new QButtonGroup(this);
    // The ids follow the order of the texts: 0 Tab, 1 Semicolon, 2 Comma, 3 Space, 4 Other.
    // loadFile and chosenDelimiter use these numbers, so a new choice or another order has to be
    // carried into both.
    int id = 0;
    for (const char* text : {"Tab", "Semicolon", "Comma", "Space", "Other"}) {
        auto* r = new QRadioButton(TranslateText(QString::fromLatin1(text)), group);
        // The object name comes from the untranslated text, so it stays the same in every
        // language, such as rbTab.
        r->setObjectName(QStringLiteral("rb") + QString::fromLatin1(text));
        rgDelimiter->addButton(r, id++);
        h->addWidget(r);
    }
    edtOther = charEdit("edtOther", group);
    h->addWidget(edtOther);
    h->addStretch();
    v->addWidget(group);

    auto* row = new QHBoxLayout;
    auto* qualifierLabel = new QLabel(TranslateText(QStringLiteral("Text &Qualifier:")), page);
    cboQualifier = new QComboBox(page);
    cboQualifier->setObjectName(QStringLiteral("cboQualifier"));
    cboQualifier->addItems({QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("{none}")});
    qualifierLabel->setBuddy(cboQualifier);
    chkFirstRow = new QCheckBox(TranslateText(QStringLiteral("First &Row Contains Field Names")), page);
    chkFirstRow->setObjectName(QStringLiteral("chkFirstRow"));
    row->addWidget(qualifierLabel);
    row->addWidget(cboQualifier);
    row->addSpacing(24);
    row->addWidget(chkFirstRow);
    row->addStretch();
    v->addLayout(row);

    grdPreview = new QTableView(page);
    grdPreview->setObjectName(QStringLiteral("grdPreview"));
    grdPreview->setModel(m_preview);
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(grdPreview, 1);

    // idClicked comes from a click by the user, not from setChecked, so the proposal that loadFile
    // selects does not count as a choice. Once the user has clicked, m_delimiterChosen stops
    // loadFile from proposing another delimiter.
    connect(rgDelimiter, &QButtonGroup::idClicked, this, [this] {
        m_delimiterChosen = true;
        fillPreview(true);
    });
    connect(edtOther, &QLineEdit::textEdited, this, [this] {
        // The character matters only while Other is selected; with Comma chosen, typing here
        // leaves the preview as it is.
        if (rgDelimiter->checkedId() == 4) fillPreview(true);
    });
    // The split into fields does not change with this box, so the widths are kept and columns can
    // only grow.
    connect(chkFirstRow, &QCheckBox::toggled, this, [this] { fillPreview(false); });
    return page;
}

QWidget* TfrmImportCSV::buildFormatsPage() {
    QWidget* page = nullptr;
    QVBoxLayout* v =
        startPage(page, "tabFormats",
                  "What date, time and number formats do your fields use? Select the appropriate format "
                  "options.");
    auto* group = new QGroupBox(TranslateText(QStringLiteral("Dates, Times and Numbers")), page);
    auto* form = new QFormLayout(group);
    cboDateOrder = new QComboBox(group);
    cboDateOrder->setObjectName(QStringLiteral("cboDateOrder"));
    cboDateOrder->addItems(DateOrders());
    cboDateOrder->setFixedWidth(80);
    edtDateDelimiter = charEdit("edtDateDelimiter", group);
    edtTimeDelimiter = charEdit("edtTimeDelimiter", group);
    edtDecimal = charEdit("edtDecimal", group);
    edtTimeFormat = new QLineEdit(group);
    edtTimeFormat->setObjectName(QStringLiteral("edtTimeFormat"));
    edtTimeFormat->setFixedWidth(140);
    form->addRow(TranslateText(QStringLiteral("Date &Order:")), cboDateOrder);
    form->addRow(TranslateText(QStringLiteral("Date De&limiter:")), edtDateDelimiter);
    form->addRow(TranslateText(QStringLiteral("Time Deli&miter:")), edtTimeDelimiter);
    form->addRow(TranslateText(QStringLiteral("Decimal Sym&bol:")), edtDecimal);
    form->addRow(TranslateText(QStringLiteral("Time Format:")), edtTimeFormat);
    chkFourDigitYears = new QCheckBox(TranslateText(QStringLiteral("Four Digit &Years")), group);
    chkFourDigitYears->setObjectName(QStringLiteral("chkFourDigitYears"));
    chkLeadingZerosDates = new QCheckBox(TranslateText(QStringLiteral("Leading &Zeros In Dates")), group);
    chkLeadingZerosDates->setObjectName(QStringLiteral("chkLeadingZerosDates"));
    chkLeadingZerosTimes = new QCheckBox(TranslateText(QStringLiteral("Leading Z&eros In Times")), group);
    chkLeadingZerosTimes->setObjectName(QStringLiteral("chkLeadingZerosTimes"));
    for (QCheckBox* c : {chkFourDigitYears, chkLeadingZerosDates, chkLeadingZerosTimes})
        form->addRow(QString(), c);
    v->addWidget(group);
    v->addStretch();
    return page;
}

QWidget* TfrmImportCSV::buildTablePage() {
    QWidget* page = nullptr;
    QVBoxLayout* v =
        startPage(page, "tabTable",
                  "Where would you like to store your data? Select the desired table from the list below.");
    lstTables = new QListWidget(page);
    lstTables->setObjectName(QStringLiteral("lstTables"));
    v->addWidget(lstTables, 1);
    // A double click takes the same way as the Next button, including its test that a table is
    // selected.
    connect(lstTables, &QListWidget::itemDoubleClicked, this, &TfrmImportCSV::nextPage);
    return page;
}

// Builds the last page: the target table above, the records to import below. Both start without
// content; nextPage sets the table on m_source and calls fillArrangement once a table has been
// picked.
QWidget* TfrmImportCSV::buildArrangePage() {
    QWidget* page = nullptr;
    QVBoxLayout* v =
        startPage(page, "tabArrange",
                  "The table you will import into is below. Ensure that the CSV data is in the right format "
                  "for this table.");
    auto* splitter = new QSplitter(Qt::Vertical, page);
    DBGrid1 = new TDBGrid(splitter);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(m_source);
    auto* lower = new QWidget(splitter);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addWidget(
        caption("Right click to add or delete columns. Drag columns to the correct position.", lower));
    grdArrange = new QTableView(lower);
    grdArrange->setObjectName(QStringLiteral("grdArrange"));
    grdArrange->setModel(m_arrange);
    grdArrange->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdArrange->horizontalHeader()->setSectionsMovable(true);
    grdArrange->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grdArrange->setContextMenuPolicy(Qt::CustomContextMenu);
    lv->addWidget(grdArrange, 1);
    splitter->addWidget(DBGrid1);
    splitter->addWidget(lower);
    v->addWidget(splitter, 1);

    mnuArrange = new QMenu(this);
    mnuArrange->setObjectName(QStringLiteral("mnuArrange"));
    InsertBefore1 = mnuArrange->addAction(TranslateText(QStringLiteral("Insert column &before")));
    InsertBefore1->setObjectName(QStringLiteral("InsertBefore1"));
    InsertAfter1 = mnuArrange->addAction(TranslateText(QStringLiteral("Insert column &after")));
    InsertAfter1->setObjectName(QStringLiteral("InsertAfter1"));
    DeleteColumn1 = mnuArrange->addAction(TranslateText(QStringLiteral("&Delete column")));
    DeleteColumn1->setObjectName(QStringLiteral("DeleteColumn1"));
    // Without a current cell the column is -1, which becomes 0, so the menu commands then act on
    // the first column.
    const auto current = [this] { return std::max(0, grdArrange->currentIndex().column()); };
    connect(InsertBefore1, &QAction::triggered, this, [=, this] {
        m_arrange->insertEmptyColumn(current());
        updateTargets();
    });
    connect(InsertAfter1, &QAction::triggered, this, [=, this] {
        // With no columns left the new one goes in at 0; otherwise it follows the current one, so
        // with column 1 current it becomes column 2. It is then made current, so that repeated
        // inserts continue to the right.
        const int c = m_arrange->columnCount() == 0 ? 0 : current() + 1;
        m_arrange->insertEmptyColumn(c);
        grdArrange->setCurrentIndex(m_arrange->index(0, c));
        updateTargets();
    });
    connect(DeleteColumn1, &QAction::triggered, this, [=, this] {
        m_arrange->deleteColumn(current());
        updateTargets();
    });
    connect(grdArrange, &QWidget::customContextMenuRequested, this, &TfrmImportCSV::arrangeMenu);
    // A dragged column moves its cells; the header itself stays in model order.
    connect(grdArrange->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        QHeaderView* header = grdArrange->horizontalHeader();
        {
            // Moving the section back would emit sectionMoved again and run this handler a second
            // time. The block ends with the inner scope, before the model is changed.
            const QSignalBlocker block(header);
            header->moveSection(to, from);
        }
        m_arrange->moveColumn(from, to);
        grdArrange->selectColumn(to);
        updateTargets();
    });
    return page;
}

// The clicked cell becomes the current one first, because the menu's actions work on the current
// column. A click outside the cells keeps the earlier current column.
void TfrmImportCSV::arrangeMenu(const QPoint& pos) {
    const QModelIndex at = grdArrange->indexAt(pos);
    if (at.isValid()) grdArrange->setCurrentIndex(at);
    mnuArrange->popup(grdArrange->viewport()->mapToGlobal(pos));
}

// Sets first values from the system's short date format. For "dd.MM.yy" the delimiter becomes ".",
// leading zeros are on and four digit years are off; for "M/d/yyyy" it is "/", with zeros off and
// four digits on. An order that is not recognised leaves the combo box as it was.
void TfrmImportCSV::proposeFromLocale() {
    const QLocale locale = QLocale::system();
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString order = DateOrderOfFormat(shortDate);
    if (!order.isEmpty()) cboDateOrder->setCurrentText(order);
    // Only the first character that is not a letter is taken as the delimiter.
    for (const QChar c : shortDate)
        if (!c.isLetter()) {
            edtDateDelimiter->setText(c);
            break;
        }
    edtTimeDelimiter->setText(TimeSettings::fromLocale(locale).separator);
    edtDecimal->setText(locale.decimalPoint().left(1));
    chkFourDigitYears->setChecked(shortDate.contains(QLatin1String("yyyy")));
    chkLeadingZerosDates->setChecked(shortDate.contains(QLatin1String("MM")));
}

bool TfrmImportCSV::chooseFile() {
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty()) return false;
    return loadFile(OpenDialog1->selectedFiles().constFirst());
}

// Reads the file and lets its content override the locale's proposals. On a read error the message
// is shown and the text and controls keep their former state. The delimiter has to be settled
// before DetectFormats runs, since the fields it examines depend on the split.
bool TfrmImportCSV::loadFile(const QString& path) {
    TextFile file;
    {
        BusyCursor busy;
        file = ReadTextFile(path);
    }
    if (!file.error.isEmpty()) {
        MsgBox(file.error, MsgIcon::Error);
        return false;
    }
    m_text = file.text;
    // A delimiter the user clicked is kept; otherwise the proposal selects its button, and a
    // character that is none of the four selects Other.
    if (!m_delimiterChosen) {
        const QChar proposed = ProposeDelimiter(m_text);
        const int id = proposed == u'\t'  ? 0
                       : proposed == u';' ? 1
                       : proposed == u',' ? 2
                       : proposed == u' ' ? 3
                                          : 4;
        rgDelimiter->button(id)->setChecked(true);
    }
    const FormatGuess guess = DetectFormats(records(chosenDelimiter()));
    // An empty order or time format in the guess leaves the present value standing, while the date
    // delimiter and the leading zeros of times are taken over in any case.
    if (!guess.dateOrder.isEmpty()) cboDateOrder->setCurrentText(guess.dateOrder);
    if (!guess.timeFormat.isEmpty()) edtTimeFormat->setText(guess.timeFormat);
    edtDateDelimiter->setText(guess.dateDelimiter);
    chkLeadingZerosTimes->setChecked(guess.timeLeadingZeros);
    fillPreview(true);
    return true;
}

QList<CsvRecord> TfrmImportCSV::records(QChar delimiter) const {
    return SplitCsvRecords(m_text, delimiter);
}

// Reads the delimiter as the controls show it now, for the preview and the format guess.
// fillArrangement uses m_delimiter instead, the value stored on leaving the page. Other with an
// empty field, or no button checked, gives a comma.
QChar TfrmImportCSV::chosenDelimiter() const {
    switch (rgDelimiter->checkedId()) {
    case 0:
        return u'\t';
    case 1:
        return u';';
    case 2:
        return u',';
    case 3:
        return u' ';
    default:
        return edtOther->text().isEmpty() ? QChar(u',') : edtOther->text().at(0);
    }
}

// Only widens: a longest cell of 10 gives 8 * 10 + 12 = 92, while one of 5 gives 52 and leaves a
// column of 64 alone. Callers that want columns to shrink must reset the widths first.
void TfrmImportCSV::fitColumns(QTableView* view, TImportGridModel* model) {
    for (int c = 0; c < model->columnCount(); ++c)
        view->setColumnWidth(c, std::max(view->columnWidth(c), 8 * model->longestCell(c) + 12));
}

// The whole text is split on each call, and the model then shows no more than the preview's share
// of it. The widths are reset when the delimiter or the file changes, because the old columns then
// say nothing about the new ones.
void TfrmImportCSV::fillPreview(bool resetWidths) {
    QList<CsvRecord> lines = records(chosenDelimiter());
    m_preview->setRecords(lines, chkFirstRow->isChecked(), kPreviewLines);
    if (resetWidths)
        for (int c = 0; c < m_preview->columnCount(); ++c)
            grdPreview->setColumnWidth(c, 64);
    fitColumns(grdPreview, m_preview);
}

// Loads the records into the arrangement afresh, with the delimiter and heading choice stored by
// nextPage. It runs each time the table page is left forwards, so going back and on again starts
// from the file's own column order.
void TfrmImportCSV::fillArrangement() {
    BusyCursor busy;
    m_arrange->setRecords(records(m_delimiter), m_firstRowNames);
    for (int c = 0; c < m_arrange->columnCount(); ++c)
        grdArrange->setColumnWidth(c, 64);
    fitColumns(grdArrange, m_arrange);
    updateTargets();
}

// Shows above which field of the table each column will land. It must follow every change to the
// columns or the table, as the handlers above do. A negative index in the mapping means no field
// and gives an empty target. The mapping made here serves the display; runImport passes on the
// records themselves.
void TfrmImportCSV::updateTargets() {
    const TableDef* def = FindTableDef(m_table);
    if (!def) return;
    const ColumnMapping mapping = MapImportColumns(*def, m_arrange->source(), m_arrange->columnCount());
    QStringList targets;
    for (const int f : mapping.field)
        targets << (f >= 0 ? def->fields[f].name : QString());
    m_arrange->setTargets(targets);
}

// Has to be called after each page change, as the stack itself does not report to the buttons.
// Finish and Check only are open on the last page alone, when all stored choices have been made.
void TfrmImportCSV::updateButtons() {
    const int page = PageControl1->currentIndex();
    btnBack->setEnabled(page > DelimiterPage);
    btnNext->setEnabled(page < ArrangePage);
    btnFinish->setEnabled(page == ArrangePage);
    btnCheck->setEnabled(page == ArrangePage);
}

// Stores the choices of the page being left, then moves on by one. A return inside the switch
// keeps the wizard where it is: no table selected, a table the data module does not know, or
// already on the last page. Changes made after going back take effect only when Next is pressed
// again.
void TfrmImportCSV::nextPage() {
    switch (PageControl1->currentIndex()) {
    case DelimiterPage:
        // Writes the fallback into the field, so that the user sees the comma that chosenDelimiter
        // would use anyway.
        if (rgDelimiter->checkedId() == 4 && edtOther->text().isEmpty())
            edtOther->setText(QStringLiteral(","));
        m_delimiter = chosenDelimiter();
        m_firstRowNames = chkFirstRow->isChecked();
        break;
    case FormatsPage:
        m_dateFormat = BuildDateFormat(cboDateOrder->currentText(), edtDateDelimiter->text(),
                                       chkLeadingZerosDates->isChecked(), chkFourDigitYears->isChecked());
        m_timeFormat = BuildTimeFormat(edtTimeFormat->text(), edtTimeDelimiter->text(),
                                       chkLeadingZerosTimes->isChecked());
        // An empty decimal symbol counts as a point.
        m_decimal = edtDecimal->text().isEmpty() ? QChar(u'.') : edtDecimal->text().at(0);
        break;
    case TablePage: {
        QListWidgetItem* item = lstTables->currentItem();
        // A list can have a current item that is not selected, so both are tested before its text
        // is used as the table name.
        if (!item || !item->isSelected()) return;
        m_table = item->text();
        TTable* table = m_dm.tableComponent(m_table);
        if (!table) return;
        m_source->setDataSet(table);
        RunShowingErrors([&] {
            if (!m_dm.OpenTable(*table)) table->refresh();
        });
        // The grid is told of the new rows before the arrangement is filled, which can take a
        // while with a large file.
        m_source->notifyRowsChanged();
        fillArrangement();
        break;
    }
    default:
        return;
    }
    PageControl1->setCurrentIndex(PageControl1->currentIndex() + 1);
    updateButtons();
}

void TfrmImportCSV::previousPage() {
    PageControl1->setCurrentIndex(std::max(0, PageControl1->currentIndex() - 1));
    updateButtons();
}

// Runs the import, or with check set only a trial of it, over the records as arranged. True means
// that no problems were found; false leaves the wizard open so that the user can change something
// and try again. Notices are shown in both modes and do not by themselves make it fail.
bool TfrmImportCSV::runImport(bool check) {
    if (!m_dm.tableComponent(m_table)) {
        MsgBox(TableNotFoundMessage(m_table), MsgIcon::Warning);
        return false;
    }
    // Whatever is being typed into the table grid is settled before the rows go in.
    if (TTable* t = m_source->dataSet();
        t && (t->state() == TTable::State::Edit || t->state() == TTable::State::Insert)) {
        if (!m_source->updateRecord() || !RunShowingErrors([t] { t->post(); })) return false;
    }
    ImportOptions options;
    // The format texts were stored when the formats page was left; the last page cannot be reached
    // without passing it.
    options.formats = ImportFormats::fromFormatTexts(m_dateFormat, m_timeFormat, m_decimal);
    options.checkOnly = check;
    ImportResult result;
    {
        // The scope ends the busy cursor before any message box is opened.
        BusyCursor busy;
        if (!RunShowingErrors([&] { result = ImportIntoTable(m_dm, m_table, m_arrange->source(), options); }))
            return false;
    }
    // Done before the messages, so the grid behind them already shows the table's present rows.
    m_source->notifyRowsChanged();
    if (!result.notices.isEmpty()) {
        // At most 20 notices are listed: with 25, the box shows the first 20 and then "and 5
        // more.".
        QStringList shown = result.notices.mid(0, 20);
        if (result.notices.size() > 20)
            shown << TranslateText(QStringLiteral("and %1 more.")).arg(result.notices.size() - 20);
        MsgBox(shown.join(QLatin1Char('\n')), MsgIcon::Warning);
    }
    if (check) {
        if (result.ok()) {
            MsgBox(TranslateText(QStringLiteral("No problems found; %1 records can be imported."))
                       .arg(result.accepted),
                   MsgIcon::Information);
            return true;
        }
        // A check lists every problem in a scrolling, read-only text, whereas a real import
        // reports just the first one below.
        QDialog list(this);
        list.setObjectName(QStringLiteral("frmCheckResults"));
        list.setWindowTitle(TranslateText(QStringLiteral("Check only")));
        auto* v = new QVBoxLayout(&list);
        v->addWidget(new QLabel(TranslateText(QStringLiteral("%1 problems found; nothing was imported."))
                                    .arg(result.problems.size()),
                                &list));
        auto* text = new QPlainTextEdit(&list);
        text->setObjectName(QStringLiteral("memProblems"));
        text->setReadOnly(true);
        QStringList lines;
        for (const ImportProblem& p : result.problems)
            lines << p.text();
        text->setPlainText(lines.join(QLatin1Char('\n')));
        v->addWidget(text);
        auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, &list);
        connect(ok, &QDialogButtonBox::accepted, &list, &QDialog::accept);
        v->addWidget(ok);
        list.resize(640, 360);
        list.exec();
        return false;
    }
    if (!result.ok()) {
        // first() needs a non-empty list, so a result that is not ok must carry at least one
        // problem.
        MsgBox(result.problems.first().text() + QLatin1Char('\n') +
                   TranslateText(QStringLiteral("Nothing was imported.")),
               MsgIcon::Error);
        return false;
    }
    return true;
}

void TfrmImportCSV::finish() {
    if (PageControl1->currentIndex() != ArrangePage) return;
    // The dialog closes only after a successful import; after a failure the arrangement is still
    // there to be corrected.
    if (runImport(false)) accept();
}

void TfrmImportCSV::checkOnly() {
    if (PageControl1->currentIndex() == ArrangePage) runImport(true);
}

// The file is chosen before the wizard is shown. A cancelled file dialog or an unreadable file
// ends here with Abort, and exec is not reached. The wizard lives on the stack, so its choices
// last for one import.
int ShowImportCsv(TDM& dm, QWidget* parent, const QString& folder) {
    TfrmImportCSV w(dm, parent);
    w.OpenDialog1->setDirectory(folder);
    if (!w.chooseFile()) return TfrmImportCSV::Abort;
    return w.exec();
}

// The lambda keeps references to both arguments. The window is also the connection's context, so
// the connection goes with it, but the data module must outlive the window.
void ConnectImportCsv(TfrmTables& window, TDM& dm) {
    QObject::connect(window.ImportCSVFile1, &QAction::triggered, &window, [&window, &dm] {
        if (ShowImportCsv(dm, &window, dm.DB.directory()) != QDialog::Accepted) return;
        // The import went through the wizard's own data source, so the window's sources have to be
        // told as well; either of them may be null.
        for (TDataSource* s : {window.detailSource(), window.currentSource()})
            if (s) s->notifyRowsChanged();
    });
    window.setToolAvailable(window.ImportCSVFile1, true);
}
