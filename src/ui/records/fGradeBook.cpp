/*
 * Shows the grade entries of one student or group in a data-bound grid and produces the matching
 * report card. The selector sets a range on the data module's shared tblGradeBook, and m_source
 * carries that table to the grid, so edits go straight to the table and there is no Save step
 * here. The range is set before the table is attached and cleared after it is detached. The report
 * card takes another path: it reads its own dataset from the database and does not use the grid's
 * range.
 */
#include "ui/records/fGradeBook.h"

#include "core/common/busycursor.h"
#include "core/common/clock.h"
#include "core/common/prompter.h"
#include "core/common/shell.h"
#include "core/config/translate.h"
#include "core/reports/reportdata.h"
#include "ui/reports/fReportPreview.h"
#include "core/config/config.h"
#include "core/datastore/datamodule.h"
#include "core/records/gradebook.h"
#include "core/records/recordstudents.h"
#include "core/security/secure.h"
#include "ui/common/help.h"
#include "ui/common/programfont.h"
#include "ui/common/showerror.h"
#include "ui/dbkit/datasource.h"
#include "ui/dbkit/tablegrid.h"
#include "ui/records/recordwidgets.h"
#include "ui/records/studentselector.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace qv;

TfrmGradeBook::TfrmGradeBook(TDM& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frmGradeBook"));
    setWindowTitle(QStringLiteral("Student Grade Book"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Any SchedulingType other than 0 makes the selector list groups instead of students, and the
    // label follows.
    const bool groups = hasConfig() && config().SchedulingType != 0;
    // Grades are the school's to give: an ordinary user reads his own and changes none.
    m_editable = CurrentRights().administrator;

    cboStudent = new TStudentSelector(dm, groups, this);
    cboStudent->setObjectName(QStringLiteral("cboStudent"));
    const QString term = groups ? QStringLiteral("Group") : (hasConfig() ? config().StudentTerm : QStringLiteral("Student"));

    m_source = new TDataSource(this);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Turning off the edit triggers stops cell editors only; the Insert and Delete keys are caught
    // by eventFilter.
    DBGrid1->installEventFilter(this);
    if (!m_editable) DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    btnPreview = CommandButton(this, "btnPreview", QStringLiteral("Pre&view"), QStringLiteral("Print Preview Report Card"));
    btnPrint = CommandButton(this, "btnPrint", QStringLiteral("&Print"), QStringLiteral("Print Report Card"));
    connect(btnPreview, &QPushButton::clicked, this, &TfrmGradeBook::PreviewCard);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmGradeBook::PrintCard);
    btnHelp = CommandButton(this, "btnHelp", QStringLiteral("&Help"));
    btnClose = CommandButton(this, "btnClose", QStringLiteral("&Close"));
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(HelpGradeBook); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cboStudent, &TStudentSelector::keyChanged, this, &TfrmGradeBook::studentChanged);

    auto* top = new QHBoxLayout;
    top->addWidget(FieldLabel(this, "lblStudent", term + QLatin1Char(':'), cboStudent));
    top->addWidget(cboStudent, 1);
    top->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnPrint);
    buttons->addStretch(1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnClose);
    auto* body = new QVBoxLayout(this);
    body->addLayout(top);
    body->addWidget(DBGrid1, 1);
    body->addLayout(buttons);
    resize(760, 460);
    ApplyProgramFont(this);

    if (!CurrentRights().administrator) cboStudent->choose(CurrentRights().loginId);
    // The range is set before the table reaches the grid, so the first rows shown are already
    // limited to shownStudent().
    RunShowingErrors([&] {
        ShowGradeBookOf(m_dm, shownStudent(), Clock::today());
        m_source->setDataSet(&m_dm.tblGradeBook);
        DBGrid1->setDataSource(m_source);
    });
    // Connected last, so notifications raised while the table is being attached do not reach
    // fillNewRow.
    connect(m_source, &TDataSource::dataChanged, this, &TfrmGradeBook::fillNewRow);
}

// The table belongs to the data module and outlives this window, so the grid and source let go of
// it before the range is cleared. An exception leaving a destructor would end the program, hence
// the catch.
TfrmGradeBook::~TfrmGradeBook() {
    DBGrid1->setDataSource(nullptr);
    m_source->setDataSet(nullptr);
    try {
        ClearGradeBookRange(m_dm);
    } catch (const std::exception&) {
        // The range goes with the component when the data module closes it.
    }
}

// Yields an empty key for a student the user may not see, so callers need no check of their own.
QString TfrmGradeBook::shownStudent() const {
    const QString key = cboStudent->key();
    return MayUseRecordsOf(key) ? key : QString();
}

// A pending edit belongs to the old student and must be stored before the range moves. If
// updateRecord fails, the range stays where it was.
void TfrmGradeBook::studentChanged() {
    if (!m_source->updateRecord()) return;
    RunShowingErrors([&] { ShowGradeBookOf(m_dm, shownStudent(), Clock::today()); });
    m_source->notifyRowsChanged();
}

void TfrmGradeBook::fillNewRow() {
    // A row added in the grid belongs to the student shown.
    TTable& t = m_dm.tblGradeBook;
    // Acts only on a row being inserted whose StudentID is still empty, so an entered value is
    // never replaced. m_filling stops a second entry when setting the value raises dataChanged
    // again.
    if (m_filling || t.state() != TTable::State::Insert || !t.text(QStringLiteral("StudentID")).isEmpty()) return;
    const QString key = shownStudent();
    // With no permitted student chosen, the new row's StudentID is left empty.
    if (key.isEmpty()) return;
    m_filling = true;
    RunShowingErrors([&] { t.setValue(QStringLiteral("StudentID"), key); });
    m_filling = false;
}

void TfrmGradeBook::PreviewCard() {
    reportCard(true);
}

void TfrmGradeBook::PrintCard() {
    reportCard(false);
}

// Builds the card and then previews or prints it. Without a printer it returns silently, and that
// goes for the preview too.
void TfrmGradeBook::reportCard(bool preview) {
    if (!(hasPrinter ? hasPrinter() : HasDefaultPrinter())) return;
    const QString student = cboStudent->key();
    // The selector keeps whatever text was typed, so a key that is not in its list ends here with
    // a message. An empty key counts as not listed.
    if (!cboStudent->isListed(student)) {
        MsgBox(student + u' ' + TranslateText(QStringLiteral("is not a valid student.")), MsgIcon::Warning);
        return;
    }
    RunShowingErrors(
        [&] {
            // The card has no date limit: entries dated ahead of the grid's range appear on it.
            ReportTemplate t = LoadReportTemplate(ReportCardPath());
            PreparedReport pages;
            {
                // The inner block ends the busy cursor before a preview or print window opens. The
                // datasets end there too, so pages is the only result carried out of it.
                const BusyCursor busy;
                ReportDataset card = ReadReportDataset(m_dm.DB, ReportCardStatement(student), ReportDataset2);
                // The template is given two datasets by name; the first is passed with no rows and
                // the card's data come in the second.
                ReportDataset none;
                none.name = ReportDataset1;
                pages = PrepareReport(t, {&none, &card});
            }
            if (showCard) showCard(pages, preview);
            else if (preview) ShowReportPreview(this, pages);
            else PrintReport(this, pages);
        },
        MsgIcon::Warning);
}

// Swallows Insert and Delete in a read-only grid by returning true, so the grid never sees them.
// Other keys pass, which keeps moving through the rows possible.
bool TfrmGradeBook::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && !m_editable && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// There is no refusal here: an ordinary user gets the window with a read-only grid. If OpenTable
// returns false, the table is refreshed before the window uses it.
void ShowGradeBook(QWidget* parent) {
    TDM* dm = TDM::instance();
    if (!dm) return;
    if (!dm->OpenTable(dm->tblGradeBook)) dm->tblGradeBook.refresh();
    TfrmGradeBook form(*dm, parent);
    form.exec();
}
