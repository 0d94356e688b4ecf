/*
 * Shows the stored availability rows of one instructor, room or student (or group) and lets the
 * user add, change or delete them. Choosing an entity in one of the three boxes runs
 * entityChanged, which empties the other two and refills the grid from m_rows. A double-click
 * copies a row into the fields, New or Edit unlocks them, and Save checks and stores them. The
 * enabled state of btnSave doubles as the "unsaved changes" flag that LoadRow and done ask about.
 * m_storedKey is set while an existing row is being edited and is empty for a new one.
 */
#include "ui/enrollment/fManageAvailability.h"

#include "core/common/conversionerror.h"
#include "core/common/datetimes.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/enrollment/availability.h"
#include "core/scheduling/filterchoices.h"
#include "core/scheduling/keylabels.h"
#include "core/scheduling/schedule.h"
#include "core/security/secure.h"
#include "ui/common/help.h"
#include "ui/common/labelledlists.h"
#include "ui/common/optionaldateedit.h"
#include "ui/common/showerror.h"
#include "ui/scheduling/fDaySelect.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qv;

namespace {

const int kHelpContext = HelpManageAvailability;

// Builds an editable box whose typed text is not added to its list. Completion respects case, so
// typing "a" does not complete to an entry that starts with "A".
QComboBox* entityList(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->completer()->setCompletionMode(QCompleter::InlineCompletion);
    c->completer()->setCaseSensitivity(Qt::CaseSensitive);
    c->setMinimumContentsLength(15);
    return c;
}

// Signals are blocked during the fill, because a change of the edit text would otherwise run
// entityChanged and query the grid while the lists are still being set up.
void setList(TDM& dm, QComboBox* c, const QStringList& items, LabelKind kind) {
    const QSignalBlocker block(c);
    FillKeyCombo(c, items, KeyLabels(dm, kind, items));
}

QStringList texts(const QVariantList& values) {
    QStringList items;
    for (const QVariant& v : values)
        items << v.toString();
    return items;
}

// Translates the text itself, so callers pass it untranslated. Messages carried by exceptions go
// to MsgBox directly instead.
void warn(const QString& text) {
    MsgBox(TranslateText(text), MsgIcon::Warning);
}

// The seven entries offered in cboDay, for day numbers 1 to 7. The box is editable, so a
// combination of days can be typed too.
QStringList dayCodes() {
    QStringList codes;
    for (int d = 1; d <= 7; ++d)
        codes << DayName(d, 2);
    return codes;
}

} // namespace

// Creates and connects the controls, lays them out, then calls FormShow. That call has to stay
// last, since it fills the boxes and switches fields and buttons that must exist by then.
TfrmManageAvailability::TfrmManageAvailability(TDM& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frmManageAvailability"));
    setWindowTitle(QStringLiteral("Manage Availability"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblInstructor = label("lblInstructor", QStringLiteral("Instructor:"));
    lblRoom = label("lblRoom", QStringLiteral("Room:"));
    lblStudent = label("lblStudent", QStringLiteral("Student:"));
    cboInstructor = entityList(this, "cboInstructor");
    cboRoom = entityList(this, "cboRoom");
    cboStudent = entityList(this, "cboStudent");
    lblInstructor->setBuddy(cboInstructor);
    lblRoom->setBuddy(cboRoom);
    lblStudent->setBuddy(cboStudent);
    // editTextChanged fires for typed text as well as for a picked entry, so the grid is refilled
    // at each change of the text, even when it is still an incomplete key.
    connect(cboInstructor, &QComboBox::editTextChanged, this,
            [this] { entityChanged(EntityInstructor, cboInstructor); });
    connect(cboRoom, &QComboBox::editTextChanged, this, [this] { entityChanged(EntityRoom, cboRoom); });
    connect(cboStudent, &QComboBox::editTextChanged, this,
            [this] { entityChanged(EntityStudent, cboStudent); });

    DBGrid1 = new QTableWidget(0, 5, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Days"), QStringLiteral("TimeFrom"),
                                        QStringLiteral("TimeTo"), QStringLiteral("DateFrom"),
                                        QStringLiteral("DateTo")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setMinimumHeight(150);
    // Selecting a row does not load it. The fields follow a double-click, or the reload after a
    // delete.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { LoadRow(row); });

    cboDay = new QComboBox(this);
    cboDay->setObjectName(QStringLiteral("cboDay"));
    cboDay->setEditable(true);
    cboDay->setInsertPolicy(QComboBox::NoInsert);
    cboDay->lineEdit()->setMaxLength(25);
    cboDay->addItems(dayCodes());
    cboDay->setCurrentIndex(-1);
    // Connected after the list is filled and reset to -1. fieldEdited uses btnSave, which is
    // created further down, so an earlier signal would reach a button that does not exist yet.
    connect(cboDay, &QComboBox::editTextChanged, this, &TfrmManageAvailability::fieldEdited);
    btnSelectDays = new QToolButton(this);
    btnSelectDays->setObjectName(QStringLiteral("btnSelectDays"));
    btnSelectDays->setText(QStringLiteral("..."));
    connect(btnSelectDays, &QToolButton::clicked, this, &TfrmManageAvailability::btnSelectDaysClick);

    const auto timeField = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(12);
        // Lets eventFilter rewrite the time in its normal form when the field loses focus.
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, &TfrmManageAvailability::fieldEdited);
        return e;
    };
    tmeFrom = timeField("tmeFrom");
    tmeTo = timeField("tmeTo");
    const auto dateField = [this](const char* name) {
        auto* d = new TOptionalDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        connect(d, &TOptionalDateEdit::dateEdited, this, &TfrmManageAvailability::fieldEdited);
        return d;
    };
    dteFrom = dateField("dteFrom");
    dteTo = dateField("dteTo");

    const auto button = [this](const char* name, const char* caption, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        // Buttons in a dialog are auto-default unless told otherwise, and Enter in a time field
        // would then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    btnNew = button("btnNew", "&New", "Clear fields to enter new unavailable record");
    btnEdit = button("btnEdit", "&Edit", "Edit the current unavailable record");
    btnSave = button("btnSave", "&Save", "Save changes to the current unavailable record");
    btnDelete = button("btnDelete", "&Delete", "Delete the current unavailable record");
    btnHelp = button("btnHelp", "&Help", "Get help");
    btnOK = button("btnOK", "&OK", "Exit");
    connect(btnNew, &QPushButton::clicked, this, &TfrmManageAvailability::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmManageAvailability::btnEditClick);
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnDelete, &QPushButton::clicked, this, &TfrmManageAvailability::btnDeleteClick);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* entities = new QGridLayout;
    entities->addWidget(lblInstructor, 0, 0);
    entities->addWidget(cboInstructor, 1, 0);
    entities->addWidget(lblRoom, 0, 1);
    entities->addWidget(cboRoom, 1, 1);
    entities->addWidget(lblStudent, 0, 2);
    entities->addWidget(cboStudent, 1, 2);

    auto* days = new QHBoxLayout;
    days->setSpacing(2);
    days->addWidget(cboDay, 1);
    days->addWidget(btnSelectDays);
    auto* fields = new QGridLayout;
    const auto fieldLabel = [this](const char* name, const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(buddy);
        return l;
    };
    fields->addWidget(fieldLabel("lblDays", "Days:", cboDay), 0, 0);
    fields->addLayout(days, 0, 1, 1, 3);
    fields->addWidget(fieldLabel("lblTimeFrom", "From time:", tmeFrom), 1, 0);
    fields->addWidget(tmeFrom, 1, 1);
    fields->addWidget(fieldLabel("lblTimeTo", "To time:", tmeTo), 1, 2);
    fields->addWidget(tmeTo, 1, 3);
    fields->addWidget(fieldLabel("lblDateFrom", "From date:", dteFrom), 2, 0);
    fields->addWidget(dteFrom, 2, 1);
    fields->addWidget(fieldLabel("lblDateTo", "To date:", dteTo), 2, 2);
    fields->addWidget(dteTo, 2, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnNew, btnEdit, btnSave, btnDelete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnOK);

    auto* body = new QVBoxLayout(this);
    body->addLayout(entities);
    body->addWidget(DBGrid1, 1);
    body->addLayout(fields);
    body->addLayout(buttons);

    FormShow();
}

// Applies the configured terms and font, fills the lists, locks fields and buttons, and picks the
// first entity last, so that entityChanged works on filled lists. Without a configuration the
// captions from the constructor stay.
void TfrmManageAvailability::FormShow() {
    if (hasConfig()) {
        const TConfig& c = config();
        lblInstructor->setText(c.InstructorTerm + QLatin1Char(':'));
        lblRoom->setText(c.RoomTerm + QLatin1Char(':'));
        lblStudent->setText(c.SchedulingType != 0 ? QStringLiteral("Group:")
                                                  : c.StudentTerm + QLatin1Char(':'));
        QFont f = font();
        if (!c.Font.Name.isEmpty()) f.setFamily(c.Font.Name);
        if (c.Font.Size > 0) f.setPointSize(c.Font.Size);
        setFont(f);
    }
    fillLists();
    setFieldsEnabled(false);
    btnEdit->setEnabled(false);
    btnDelete->setEnabled(false);
    btnSave->setEnabled(false);
    chooseFirstEntity();
}

// The queries run in order inside one RunShowingErrors call. If one fails, the lists after it stay
// unfilled, but the window still opens.
void TfrmManageAvailability::fillLists() {
    RunShowingErrors([&] {
        setList(m_dm, cboInstructor,
                texts(m_dm.DB.column(QStringLiteral("SELECT InstructorID FROM Instructors ORDER BY InstructorID"))),
                LabelKind::Instructor);
        setList(m_dm, cboRoom, texts(m_dm.DB.column(QStringLiteral("SELECT RoomID FROM Rooms ORDER BY RoomID"))),
                LabelKind::Room);
        // The same test as for the caption in FormShow. The two must agree, or the box would be
        // labelled "Group:" while listing students.
        const bool groups = hasConfig() && config().SchedulingType != 0;
        setList(m_dm, cboStudent, StudentChoices(m_dm, groups, IsOrdinaryUser(), CurrentLoginID()),
                StudentLabelKind(groups));
    });
}

void TfrmManageAvailability::chooseFirstEntity() {
    // The entity the timetable is filtered on, when it is in a list; else the first student (or
    // group), instructor or room: the window never opens on an empty grid for no reason.
    if (hasSchedule()) {
        const TSchedule& s = schedule();
        // The first filter that is set and found wins, in the order student, instructor, room.
        // With an empty student filter and a listed instructor filter, the student gives -1 and
        // the instructor is chosen.
        for (auto [box, key] : {std::pair{cboStudent, s.StudentFilter}, std::pair{cboInstructor, s.InstructorFilter},
                                std::pair{cboRoom, s.RoomFilter}}) {
            // MatchFixedString alone ignores case. The extra flag keeps apart keys that differ in
            // case.
            const int at = key.isEmpty() ? -1 : box->findText(key, Qt::MatchFixedString | Qt::MatchCaseSensitive);
            if (at >= 0) {
                box->setCurrentIndex(at);
                return;
            }
        }
    }
    for (QComboBox* box : {cboStudent, cboInstructor, cboRoom})
        if (box->count() > 0) {
            box->setCurrentIndex(0);
            return;
        }
}

// Makes the text of `source` the current entity. Exactly one box holds text afterwards, and `type`
// tells which kind of key m_entityID is.
void TfrmManageAvailability::entityChanged(int type, QComboBox* source) {
    m_entityID = source->currentText();
    m_entityType = type;
    for (QComboBox* other : {cboInstructor, cboRoom, cboStudent}) {
        if (other == source) continue;
        // Without the blocker, emptying the other box would call this method again with that box
        // as source, replacing the entity just chosen with a blank one.
        const QSignalBlocker block(other);
        other->setCurrentIndex(-1);
        other->clearEditText();
    }
    clearFields();
    btnEdit->setEnabled(false);
    btnDelete->setEnabled(false);
    // What was typed belonged to the entity before; nothing is left to save.
    btnSave->setEnabled(false);
    m_storedKey.reset();
    fillGrid();
}

// Reads the rows of the current entity again and rebuilds the grid. Row i of the grid is
// m_rows[i], and LoadRow depends on that, so the grid must not be sorted or filtered on its own.
void TfrmManageAvailability::fillGrid() {
    if (!RunShowingErrors([&] { m_rows = AvailabilityRowsOf(m_dm, m_entityID, m_entityType); }))
        m_rows.clear();
    const QLocale locale;
    const auto date = [&](const QDate& d) {
        return d.isValid() ? locale.toString(d, QLocale::ShortFormat) : QString();
    };
    DBGrid1->clearContents();
    DBGrid1->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const AvailabilityRow& r = m_rows[i];
        const QString cells[] = {r.days, timeText(r.timeFrom), timeText(r.timeTo), date(r.dateFrom),
                                 date(r.dateTo)};
        for (int col = 0; col < 5; ++col)
            DBGrid1->setItem(i, col, new QTableWidgetItem(cells[col]));
    }
    if (!m_rows.isEmpty()) DBGrid1->selectRow(0);
}

// The C locale keeps the separator and AM/PM independent of the user's language. 14:05 becomes
// "14:05" in 24-hour mode and "02:05 PM" otherwise; an invalid time, meaning no limit, gives an
// empty text. The result also fills the fields from which keys are built.
QString TfrmManageAvailability::timeText(const QTime& time) const {
    if (!time.isValid()) return {};
    const bool h24 = !hasConfig() || config().Is24Hour;
    return QLocale::c().toString(time, h24 ? QStringLiteral("HH:mm") : QStringLiteral("hh:mm AP"));
}

void TfrmManageAvailability::clearFields() {
    // While m_loading is above zero, fieldEdited ignores the change signals that these calls
    // cause. A counter, unlike a flag, still works if loads are nested. Each increment needs its
    // decrement, or typing would no longer enable Save.
    ++m_loading;
    cboDay->setCurrentIndex(-1);
    cboDay->clearEditText();
    tmeFrom->clear();
    tmeTo->clear();
    dteFrom->clear();
    dteTo->clear();
    --m_loading;
}

void TfrmManageAvailability::setFieldsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{cboDay, btnSelectDays, tmeFrom, tmeTo, dteFrom, dteTo})
        w->setEnabled(enabled);
}

void TfrmManageAvailability::fieldEdited() {
    if (m_loading == 0) btnSave->setEnabled(true);
}

// Shows a row without marking it as edited, using the same m_loading guard as clearFields. It
// leaves btnSave and m_storedKey to the caller.
void TfrmManageAvailability::copyRow(const AvailabilityRow& row) {
    ++m_loading;
    cboDay->setEditText(row.days);
    tmeFrom->setText(timeText(row.timeFrom));
    tmeTo->setText(timeText(row.timeTo));
    dteFrom->setDate(row.dateFrom);
    dteTo->setDate(row.dateTo);
    --m_loading;
}

// Collects the fields as they stand, with days and times as raw text. Checking and parsing come
// later, in Save.
AvailabilityEntry TfrmManageAvailability::entry() const {
    AvailabilityEntry e;
    e.entityID = m_entityID;
    e.entityType = m_entityType;
    e.days = cboDay->currentText();
    e.timeFrom = tmeFrom->text();
    e.timeTo = tmeTo->text();
    e.dateFrom = dteFrom->date();
    e.dateTo = dteTo->date();
    return e;
}

void TfrmManageAvailability::btnNewClick() {
    clearFields();
    setFieldsEnabled(true);
    m_storedKey.reset();
    // A new row with no limits at all is a valid entry, so it can be saved at once.
    btnSave->setEnabled(true);
    cboDay->setFocus();
}

void TfrmManageAvailability::btnEditClick() {
    // The key must be taken before the user can type, because it identifies the row by its old
    // values. If a 09:00 start is changed to 10:00, the key still holds 09:00 while entry()
    // delivers 10:00.
    m_storedKey =
        AvailabilityKey{m_entityID, m_entityType, cboDay->currentText(), tmeFrom->text(), dteFrom->date()};
    btnEdit->setEnabled(false);
    // Save is enabled before anything is typed, so closing the window right after Edit already
    // asks about saving.
    btnSave->setEnabled(true);
    setFieldsEnabled(true);
    cboDay->setFocus();
}

// Returns false, with the message shown and the fields untouched, when the entry is invalid or
// storing fails. LoadRow and done rely on this to stop instead of dropping what was typed.
bool TfrmManageAvailability::Save() {
    const AvailabilityEntry e = entry();
    const QString problem = AvailabilityEntryProblem(e);
    if (!problem.isEmpty()) {
        warn(problem);
        return false;
    }
    try {
        SaveAvailabilityEntry(m_dm, e, m_storedKey);
    } catch (const ConversionError& x) {
        MsgBox(x.message(), MsgIcon::Error);
        return false;
    } catch (const EngineError& x) {
        MsgBox(x.message(), MsgIcon::Error);
        return false;
    }
    // The edit is finished. A key left here would tie the next save to the row just stored.
    m_storedKey.reset();
    fillGrid();
    // Keep the saved row current in the grid.
    const QTime from = ParseTime(e.timeFrom);
    for (int i = 0; i < m_rows.size(); ++i) {
        const AvailabilityRow& r = m_rows[i];
        // Days, start time and start date identify a row within one entity, so the end values are
        // not compared. Days are trimmed first: " MW " typed in the field is looked for as "MW".
        if (r.days == e.days.trimmed() && r.timeFrom == from && r.dateFrom == e.dateFrom) {
            DBGrid1->selectRow(i);
            break;
        }
    }
    // The fields still show the saved row, so Edit and Delete can build their keys from them right
    // away.
    btnEdit->setEnabled(true);
    btnDelete->setEnabled(true);
    btnSave->setEnabled(false);
    setFieldsEnabled(false);
    return true;
}

void TfrmManageAvailability::btnDeleteClick() {
    if (ConfirmBox(TranslateText(QStringLiteral("Are you sure you want to delete this record?")), BtnYesNo) !=
        BtnYes)
        return;
    try {
        // The key comes from the fields, not from the row selected in the grid. Selecting another
        // row without a double-click does not change which record is meant.
        DeleteAvailabilityRow(
            m_dm, {m_entityID, m_entityType, cboDay->currentText(), tmeFrom->text(), dteFrom->date()});
    } catch (const EngineError& x) {
        MsgBox(x.message(), MsgIcon::Error);
        return;
    }
    fillGrid();
    btnEdit->setEnabled(true);
    // Must come before LoadRow, which would otherwise ask to save changes to the record just
    // deleted.
    btnSave->setEnabled(false);
    setFieldsEnabled(false);
    // fillGrid has selected the first row, if there is one, so that row is loaded next. With no
    // rows left, LoadRow clears the fields.
    LoadRow(DBGrid1->currentRow());
}

void TfrmManageAvailability::LoadRow(int row) {
    if (m_rows.isEmpty()) {
        clearFields();
        return;
    }
    // currentRow() is -1 when the grid has no current cell; the first row stands in for it.
    if (row < 0 || row >= m_rows.size()) row = 0;
    // Taken now: saving below lists the rows again.
    const AvailabilityRow chosen = m_rows[row];
    btnEdit->setEnabled(true);
    btnDelete->setEnabled(true);
    if (btnSave->isEnabled()) {
        const int answer = ConfirmBox(TranslateText(QStringLiteral("Save changes?")), BtnYesNoCancel);
        // A save that was refused keeps what was typed in the fields.
        if (answer == BtnYes && !Save()) return;
    }
    copyRow(chosen);
    // The loaded row is not being edited yet. btnEditClick sets the key when the user asks for
    // that.
    m_storedKey.reset();
    btnSave->setEnabled(false);
    // A save above may have reordered the rows, so the index passed in can be out of date. The row
    // is found again by its identifying values.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].days == chosen.days && m_rows[i].timeFrom == chosen.timeFrom &&
            m_rows[i].dateFrom == chosen.dateFrom) {
            DBGrid1->selectRow(i);
            break;
        }
}

void TfrmManageAvailability::btnSelectDaysClick() {
    const QString days = PickDays(cboDay->currentText(), this);
    // A different choice goes through the edit text, so fieldEdited runs and enables Save just as
    // typing would.
    if (days != cboDay->currentText()) cboDay->setEditText(days);
}

bool TfrmManageAvailability::eventFilter(QObject* watched, QEvent* event) {
    // Watches both time fields. A blank field stays blank, since an empty time is allowed; other
    // text is trimmed and normalized for the 12- or 24-hour setting.
    if (event->type() == QEvent::FocusOut && (watched == tmeFrom || watched == tmeTo)) {
        auto* field = static_cast<QLineEdit*>(watched);
        if (!field->text().trimmed().isEmpty()) {
            const bool twelveHour = hasConfig() && !config().Is24Hour;
            const QString normal = NormalizeTimeText(field->text().trimmed(), twelveHour);
            // Setting the text counts as an edit and enables Save, so it is done only when the
            // normal form differs from what stands in the field.
            if (normal != field->text()) field->setText(normal);
        }
    }
    // The event is passed on, because the line edit needs its own focus handling as well.
    return QDialog::eventFilter(watched, event);
}

// OK, Escape and the title bar's close button all end here, so this one check covers each way out.
// Yes closes after a successful save, No closes without saving, and any other answer or a refused
// save keeps the window open.
void TfrmManageAvailability::done(int result) {
    if (btnSave->isEnabled()) {
        const int answer = ConfirmBox(TranslateText(QStringLiteral("Save changes?")), BtnYesNoCancel);
        if (answer != BtnYes && answer != BtnNo) return;
        if (answer == BtnYes && !Save()) return;
    }
    QDialog::done(result);
}

// Opens the window modally after the rights check. Without a data module it returns silently, as
// the form holds a reference to one and cannot be built without it.
void ShowManageAvailability(QWidget* parent) {
    if (OrdinaryUserReadOnly()) {
        warn(QStringLiteral("Only Administrators may manage availability."));
        return;
    }
    TDM* dm = TDM::instance();
    if (!dm) return;
    if (parent) parent->window()->raise();
    TfrmManageAvailability form(*dm, parent);
    form.exec();
}
