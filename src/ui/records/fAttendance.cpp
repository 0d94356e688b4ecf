/*
 * Runs a modal dialog that lists the attendance rows of a chosen instructor and student and lets
 * one row at a time be added, changed or deleted. The two selectors drive fillGrid, which reads
 * the rows and hands the current one to showRow for the fields below. New and Edit switch to edit
 * mode, which locks the selectors and the grid; Save checks and writes the fields, leaves edit
 * mode and reloads. m_rowId identifies the stored row in the fields and is empty for a new one,
 * while m_loading is above zero as long as code is filling widgets.
 */
#include "ui/records/fAttendance.h"

#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/records/recordstudents.h"
#include "core/security/secure.h"
#include "ui/common/help.h"
#include "ui/common/optionaldateedit.h"
#include "ui/common/programfont.h"
#include "ui/common/showerror.h"
#include "ui/records/recordwidgets.h"
#include "ui/records/studentselector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace qv;

// Data are read only at the end, because the slots that the loading sets off use widgets created
// throughout the constructor.
TfrmAttendance::TfrmAttendance(TDM& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frmAttendance"));
    setWindowTitle(QStringLiteral("Attendance Entry Screen"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    cboInstructor = new QComboBox(this);
    cboInstructor->setObjectName(QStringLiteral("cboInstructor"));
    cboInstructor->setMinimumContentsLength(15);
    cboStudent = new TStudentSelector(dm, false, this);
    cboStudent->setObjectName(QStringLiteral("cboStudent"));
    const QString instructorTerm = hasConfig() ? config().InstructorTerm : QStringLiteral("Instructor");
    const QString studentTerm = hasConfig() ? config().StudentTerm : QStringLiteral("Student");

    DBGrid1 = RecordGrid(this, {QStringLiteral("Date"), QStringLiteral("Class"), QStringLiteral("Partial day"),
                                QStringLiteral("Note")});
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { showRow(row); });
    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));

    cboInstructorID = LookupBox(this, "cboInstructorID");
    cboStudentID = new TStudentSelector(dm, false, this);
    cboStudentID->setObjectName(QStringLiteral("cboStudentID"));
    dtpAttendanceDate = new TOptionalDateEdit(this);
    dtpAttendanceDate->setObjectName(QStringLiteral("dtpAttendanceDate"));
    cboClassID = LookupBox(this, "cboClassID");
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    edtNote->setMaxLength(100);
    chkPartialDay = new QCheckBox(QStringLiteral("Partial day"), this);
    chkPartialDay->setObjectName(QStringLiteral("chkPartialDay"));

    btnNew = CommandButton(this, "btnNew", QStringLiteral("&New"));
    btnEdit = CommandButton(this, "btnEdit", QStringLiteral("&Edit"));
    btnSave = CommandButton(this, "btnSave", QStringLiteral("&Save"));
    btnDelete = CommandButton(this, "btnDelete", QStringLiteral("&Delete"));
    btnHelp = CommandButton(this, "btnHelp", QStringLiteral("&Help"));
    btnClose = CommandButton(this, "btnClose", QStringLiteral("&Close"));
    connect(btnNew, &QPushButton::clicked, this, &TfrmAttendance::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmAttendance::btnEditClick);
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnDelete, &QPushButton::clicked, this, &TfrmAttendance::btnDeleteClick);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(HelpAttendance); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    connect(cboInstructor, &QComboBox::currentTextChanged, this, &TfrmAttendance::selectorsChanged);
    connect(cboStudent, &TStudentSelector::keyChanged, this, &TfrmAttendance::selectorsChanged);
    // The lookups form a chain: the student decides which classes are offered, and the class
    // decides which instructors are. The typed class survives the refill, even if the new
    // student's list lacks it.
    connect(cboStudentID, &TStudentSelector::keyChanged, this, [this] {
        fillClassLookup();
        fieldEdited();
    });
    connect(cboClassID, &QComboBox::editTextChanged, this, [this] {
        fillInstructorLookup();
        fieldEdited();
    });
    // editTextChanged also fires when code sets the text, so fieldEdited has to check m_loading.
    // textEdited and clicked below come from the user alone.
    connect(cboInstructorID, &QComboBox::editTextChanged, this, &TfrmAttendance::fieldEdited);
    connect(dtpAttendanceDate, &TOptionalDateEdit::dateEdited, this, &TfrmAttendance::fieldEdited);
    connect(edtNote, &QLineEdit::textEdited, this, &TfrmAttendance::fieldEdited);
    connect(chkPartialDay, &QCheckBox::clicked, this, &TfrmAttendance::fieldEdited);

    auto* selectors = new QHBoxLayout;
    selectors->addWidget(FieldLabel(this, "lblInstructor", instructorTerm + QLatin1Char(':'), cboInstructor));
    selectors->addWidget(cboInstructor, 1);
    selectors->addWidget(FieldLabel(this, "lblStudent", studentTerm + QLatin1Char(':'), cboStudent));
    selectors->addWidget(cboStudent, 1);

    auto* fields = new QGridLayout;
    fields->addWidget(FieldLabel(this, "lblInstructorID", QStringLiteral("Instructor ID:"), cboInstructorID), 0, 0);
    fields->addWidget(cboInstructorID, 0, 1);
    fields->addWidget(FieldLabel(this, "lblStudentID", QStringLiteral("Student ID:"), cboStudentID), 0, 2);
    fields->addWidget(cboStudentID, 0, 3);
    fields->addWidget(FieldLabel(this, "lblAttendanceDate", QStringLiteral("Attendance date:"), dtpAttendanceDate),
                      1, 0);
    fields->addWidget(dtpAttendanceDate, 1, 1);
    fields->addWidget(FieldLabel(this, "lblClassID", QStringLiteral("Class ID:"), cboClassID), 1, 2);
    fields->addWidget(cboClassID, 1, 3);
    fields->addWidget(FieldLabel(this, "lblNote", QStringLiteral("Note:"), edtNote), 2, 0);
    fields->addWidget(edtNote, 2, 1, 1, 2);
    fields->addWidget(chkPartialDay, 2, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnNew, btnEdit, btnSave, btnDelete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnClose);

    auto* body = new QVBoxLayout(this);
    body->addLayout(selectors);
    body->addWidget(DBGrid1, 1);
    body->addWidget(lblTotals);
    body->addLayout(fields);
    body->addLayout(buttons);
    resize(760, 520);
    ApplyProgramFont(this);

    // The first item added becomes current by itself, and the blocker keeps that from starting
    // selectorsChanged. That item is blank, so the window opens with no instructor chosen.
    RunShowingErrors([&] {
        const QSignalBlocker block(cboInstructor);
        cboInstructor->addItem(QString());
        cboInstructor->addItems(InstructorIDs(m_dm));
    });
    setEditing(false);
    // An ordinary user starts on his own records. choose() may already fill the grid through
    // keyChanged, but an administrator skips it, so fillGrid runs for both.
    if (!CurrentRights().administrator) cboStudent->choose(CurrentRights().loginId);
    fillGrid();
}

void TfrmAttendance::selectorsChanged() {
    if (m_editing) return;
    fillGrid();
}

// Rereads the rows for the two selectors and makes the row with id select current, or the first
// row if select is absent or not among them. A student the user may not see, or a failed read,
// leaves m_rows empty, and the grid, totals and fields follow from that.
void TfrmAttendance::fillGrid(std::optional<qint64> select) {
    m_rows.clear();
    if (MayUseRecordsOf(cboStudent->key()))
        RunShowingErrors([&] { m_rows = AttendanceRowsOf(m_dm, cboInstructor->currentText(), cboStudent->key()); });
    // Resizing the grid and moving its current cell emit currentCellChanged; the raised count
    // makes showRow ignore those calls while the grid is half built.
    ++m_loading;
    DBGrid1->setRowCount(0);
    DBGrid1->setRowCount(int(m_rows.size()));
    const QLocale locale;
    // With row ids 5, 8 and 9 and select 8, current starts at 0 and ends at 1. With no rows it
    // stays -1, which showRow takes as no record.
    int current = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const AttendanceEntry& e = m_rows[i].entry;
        const QStringList cells{locale.toString(e.attendanceDate, QLocale::ShortFormat), e.classID,
                                e.partialDay ? QStringLiteral("Yes") : QString(), e.note};
        for (int c = 0; c < cells.size(); ++c)
            DBGrid1->setItem(i, c, new QTableWidgetItem(cells[c]));
        if (select && m_rows[i].rowId == *select) current = i;
    }
    const AttendanceTotals t = TotalsOf(m_rows);
    lblTotals->setText(TranslateText(QStringLiteral("Records:")) + QLatin1Char(' ') + QString::number(t.records) +
                       QStringLiteral("    ") + TranslateText(QStringLiteral("Days attended:")) + QLatin1Char(' ') +
                       QString::number(t.days) + QStringLiteral("    ") +
                       TranslateText(QStringLiteral("Partial days:")) + QLatin1Char(' ') +
                       QString::number(t.partialDays));
    DBGrid1->setCurrentCell(current, 0);
    --m_loading;
    // The signal from setCurrentCell was ignored above, so the fields are filled by this direct
    // call, after the count is back down.
    showRow(current);
}

// Copies one row into the fields, or blanks them if the index is out of range. It does nothing
// during editing, so the user's input is not overwritten; callers must leave edit mode first.
void TfrmAttendance::showRow(int row) {
    if (m_editing || m_loading) return;
    ++m_loading;
    const bool has = row >= 0 && row < m_rows.size();
    const AttendanceEntry e = has ? m_rows[row].entry : AttendanceEntry{};
    // Edit, Save and Delete act on this id and not on the grid's current row, so it has to change
    // together with the fields.
    m_rowId = has ? std::optional<qint64>(m_rows[row].rowId) : std::nullopt;
    cboInstructorID->setEditText(e.instructorID);
    cboStudentID->choose(e.studentID);
    dtpAttendanceDate->setDate(e.attendanceDate);
    cboClassID->setEditText(e.classID);
    edtNote->setText(e.note);
    chkPartialDay->setChecked(e.partialDay);
    btnEdit->setEnabled(has);
    btnDelete->setEnabled(has);
    --m_loading;
}

// Switches between browsing and editing. The record fields and Save work only in edit mode, the
// selectors, grid, Edit and Delete only outside it. New is left enabled in both, which is why
// btnNewClick has to deal with an unsaved record.
void TfrmAttendance::setEditing(bool on) {
    m_editing = on;
    if (!on) m_modified = false;
    for (QWidget* w : std::initializer_list<QWidget*>{cboInstructorID, cboStudentID, dtpAttendanceDate, cboClassID,
                                                      edtNote, chkPartialDay, btnSave})
        w->setEnabled(on);
    cboInstructor->setEnabled(!on);
    cboStudent->setEnabled(!on);
    DBGrid1->setEnabled(!on);
    btnEdit->setEnabled(!on && m_rowId.has_value());
    btnDelete->setEnabled(!on && m_rowId.has_value());
}

// Offers the classes that fit the student in the field and keeps the class already entered.
// Outside edit mode it returns at once, so moving through the grid causes no lookup reads.
void TfrmAttendance::fillClassLookup() {
    if (!m_editing) return;
    ++m_loading;
    RunShowingErrors([&] {
        FillLookup(cboClassID, AttendanceClassChoices(m_dm, cboStudentID->key()), LookupKey(cboClassID));
    });
    --m_loading;
}

// Does the same for instructors, based on the class entered. m_loading is a counter because this
// can run inside btnNewClick's own loading section; a plain flag would be cleared too early.
void TfrmAttendance::fillInstructorLookup() {
    if (!m_editing) return;
    ++m_loading;
    RunShowingErrors([&] {
        FillLookup(cboInstructorID, AttendanceInstructorChoices(m_dm, LookupKey(cboClassID)),
                   LookupKey(cboInstructorID));
    });
    --m_loading;
}

// Only a change made in edit mode and outside a loading section counts as the user's. The mark
// decides whether New asks about saving.
void TfrmAttendance::fieldEdited() {
    if (m_editing && !m_loading) m_modified = true;
}

// Values are passed by position, so their order must match the members of AttendanceEntry. The
// three keys come trimmed; the note is taken exactly as typed.
AttendanceEntry TfrmAttendance::entry() const {
    return AttendanceEntry{LookupKey(cboInstructorID), cboStudentID->key(), dtpAttendanceDate->date(),
                           LookupKey(cboClassID),      edtNote->text(),     chkPartialDay->isChecked()};
}

// Starts a blank record, prefilled with the instructor and student chosen above the grid. If a
// changed record is still open it asks first: Yes saves and stops here if the save is refused, any
// other answer goes on without saving.
void TfrmAttendance::btnNewClick() {
    if (m_editing && m_modified) {
        if (ConfirmBox(TranslateText(QStringLiteral("save changes to current record?")), BtnYesNo) == BtnYes) {
            if (!Save()) return;
        }
    }
    m_editing = false;
    // Without an id, SaveAttendance receives an empty row id, which sets a new record apart from
    // an edited one.
    m_rowId.reset();
    setEditing(true);
    // The prefilled values are not the user's changes, so they must not set m_modified.
    ++m_loading;
    cboInstructorID->setEditText(cboInstructor->currentText());
    cboStudentID->choose(cboStudent->key());
    dtpAttendanceDate->clear();
    cboClassID->setEditText(QString());
    edtNote->clear();
    chkPartialDay->setChecked(false);
    --m_loading;
    // The signals above fire only when a value really changes. If student and class were the same
    // as before, the lists would still be unfilled without these calls.
    fillClassLookup();
    fillInstructorLookup();
    dtpAttendanceDate->setFocus();
}

// The lookups are not filled while browsing, so they are filled on entering edit mode, with the
// row's own class and instructor kept.
void TfrmAttendance::btnEditClick() {
    if (m_editing || !m_rowId) return;
    setEditing(true);
    fillClassLookup();
    fillInstructorLookup();
}

// Checks the entry, then the user's right to the student, then writes. Each failure returns false
// before setEditing(false), so the fields stay open with what was typed. It also returns false
// when nothing is being edited.
bool TfrmAttendance::Save() {
    if (!m_editing) return false;
    const AttendanceEntry e = entry();
    if (const QString problem = AttendanceEntryProblem(e); !problem.isEmpty()) {
        ShowRecordWarning(problem);
        return false;
    }
    // The student field accepts any typed key, so the right is checked on the entry itself and not
    // on the selector above the grid.
    if (!MayUseRecordsOf(e.studentID)) {
        ShowRecordWarning(OwnRecordsOnlyText());
        return false;
    }
    qint64 saved = -1;
    if (!RunShowingErrors([&] { saved = SaveAttendance(m_dm, e, m_rowId); })) return false;
    // Edit mode must end before the reload, or showRow would refuse to load the saved row. If the
    // selectors exclude that row, the first listed row is shown instead.
    setEditing(false);
    fillGrid(saved);
    return true;
}

// Works on the stored row in the fields, never on an open edit. The grid is reread even if the
// deletion failed, and the first remaining row becomes current.
void TfrmAttendance::btnDeleteClick() {
    if (m_editing || !m_rowId) return;
    const qint64 id = *m_rowId;
    RunShowingErrors([&] { DeleteAttendance(m_dm, id); });
    fillGrid();
}

// A non-empty refusal text is both the answer no and the message to show. Without a data module
// the function returns silently; otherwise it blocks until the dialog is closed.
void ShowAttendance(QWidget* parent) {
    if (const QString why = RefusalText(Guarded::Attendance); !why.isEmpty()) {
        MsgBox(why, MsgIcon::Warning);
        return;
    }
    TDM* dm = TDM::instance();
    if (!dm) return;
    TfrmAttendance form(*dm, parent);
    form.exec();
}
