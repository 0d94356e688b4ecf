/*
 * Edits the timetable filter in a dialog and writes it back only on OK. The constructor builds the
 * widgets, fills the key lists from the database and then shows the stored filter. After that, a
 * change in one key box empties the others and looks up the term of the class, and entering the
 * SQL memo empties them all. The flag m_setting marks changes made by the code itself, so that
 * they do not set off this clearing again. OK checks the SQL condition first and then hands all
 * values over together.
 */
#include "ui/scheduling/fSchedFilter.h"

#include "core/common/clock.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/scheduling/filterchoices.h"
#include "core/scheduling/keylabels.h"
#include "core/scheduling/schedule.h"
#include "core/security/secure.h"
#include "ui/common/help.h"
#include "ui/common/labelledlists.h"
#include "ui/common/programfont.h"
#include "ui/common/showerror.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace qv;

TfrmSchedFilter::TfrmSchedFilter(TDM& dm, TSchedule& schedule, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_schedule(schedule) {
    setObjectName(QStringLiteral("frmSchedFilter"));
    setWindowTitle(QStringLiteral("Schedule Filter"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The captions use the configured terms; without a configuration the plain English words stand
    // in.
    const bool hasCfg = hasConfig();
    const QString classTerm = hasCfg ? config().ClassTerm : QStringLiteral("Class");
    const QString roomTerm = hasCfg ? config().RoomTerm : QStringLiteral("Room");
    const QString studentTerm = hasCfg ? config().StudentTerm : QStringLiteral("Student");
    const QString instructorTerm = hasCfg ? config().InstructorTerm : QStringLiteral("Instructor");
    const QString termTerm = hasCfg ? config().TermTerm : QStringLiteral("Term");
    const bool groupLabel = hasCfg && config().SchedulingType == 1;

    // Created in tab order: the class box takes the focus first, never the memo (entering the
    // memo empties the key boxes).
    cboClass = keyBox(lblClass, QStringLiteral("Class"), classTerm + QLatin1Char(':'));
    cboRoom = keyBox(lblRoom, QStringLiteral("Room"), roomTerm + QLatin1Char(':'));
    cboStudent = keyBox(lblStudent, QStringLiteral("Student"),
                        groupLabel ? QStringLiteral("Group:") : studentTerm + QLatin1Char(':'));
    cboInstructor = keyBox(lblInstructor, QStringLiteral("Instructor"), instructorTerm + QLatin1Char(':'));

    rgDateFilter = new QGroupBox(QStringLiteral("Date filter"), this);
    rgDateFilter->setObjectName(QStringLiteral("rgDateFilter"));
    rbTerm = new QRadioButton(QStringLiteral("Term"), rgDateFilter);
    rbTerm->setObjectName(QStringLiteral("rbTerm"));
    rbDate = new QRadioButton(QStringLiteral("Date"), rgDateFilter);
    rbDate->setObjectName(QStringLiteral("rbDate"));
    auto* rgLayout = new QHBoxLayout(rgDateFilter);
    rgLayout->addWidget(rbTerm);
    rgLayout->addWidget(rbDate);
    rgLayout->addStretch(1);
    // One connection is enough: the two buttons share a parent and exclude each other, so choosing
    // Date also toggles Term.
    connect(rbTerm, &QRadioButton::toggled, this, &TfrmSchedFilter::dateFilterChanged);

    cboTerm = keyBox(lblTerm, QStringLiteral("Term"), termTerm + QLatin1Char(':'));
    dtpDate = new QDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));

    lblSQL = new QLabel(QStringLiteral("SQL Filter:"), this);
    lblSQL->setObjectName(QStringLiteral("lblSQL"));
    memSQL = new QPlainTextEdit(this);
    memSQL->setObjectName(QStringLiteral("memSQL"));
    // Tab moves on to the next control instead of putting a tab character into the condition.
    memSQL->setTabChangesFocus(true);
    // A plain text edit has no signal for being entered, so eventFilter watches its focus events.
    memSQL->installEventFilter(this);
    lblSQL->setBuddy(memSQL);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Set the filter"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSchedFilter::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The term box is left out on purpose: it restricts the period and may be combined with a key,
    // so editing it must not empty the key boxes.
    for (QComboBox* box : {cboClass, cboRoom, cboStudent, cboInstructor})
        connect(box, &QComboBox::editTextChanged, this, [this, box] { keepOnly(box); });

    auto* keys = new QGridLayout;
    int row = 0;
    for (auto [label, box] : {std::pair{lblClass, cboClass}, std::pair{lblRoom, cboRoom},
                              std::pair{lblStudent, cboStudent}, std::pair{lblInstructor, cboInstructor}}) {
        keys->addWidget(label, row, 0);
        keys->addWidget(box, row, 1);
        ++row;
    }
    keys->setColumnStretch(1, 1);

    auto* period = new QGridLayout;
    period->addWidget(rgDateFilter, 0, 0, 1, 2);
    period->addWidget(lblTerm, 1, 0);
    period->addWidget(cboTerm, 1, 1);
    lblDate = new QLabel(QStringLiteral("Date:"), this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->setBuddy(dtpDate);
    period->addWidget(lblDate, 2, 0);
    period->addWidget(dtpDate, 2, 1);
    period->setRowStretch(3, 1);
    period->setColumnStretch(1, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(keys, 3);
    top->addSpacing(12);
    top->addLayout(period, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* body = new QVBoxLayout(this);
    body->addLayout(top);
    body->addWidget(lblSQL);
    body->addWidget(memSQL, 1);
    body->addLayout(buttons);
    resize(560, 330);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { ShowHelpContext(HelpScheduleFilter); });

    ApplyProgramFont(this);
    // Both calls need all widgets in place, and the order matters: showFilter looks up the stored
    // keys in the lists that fillLists has loaded. An error from the database leaves the
    // constructor here.
    fillLists();
    showFilter();
}

QComboBox* TfrmSchedFilter::keyBox(QLabel*& label, const QString& name, const QString& caption) {
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("cbo") + name);
    // Must come before completer() is used below, which returns null for a box that is not
    // editable.
    box->setEditable(true);
    // Any text is accepted; typed text is completed from the list but never added to it.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->completer()->setCompletionMode(QCompleter::InlineCompletion);
    box->setMinimumWidth(140);
    label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("lbl") + name);
    label->setBuddy(box);
    return box;
}

void TfrmSchedFilter::fillLists() {
    // Decides whether the student box offers groups or single students, and the labels of its
    // entries must follow the same choice.
    const bool groups = hasConfig() && config().SchedulingType != 0;
    const FilterChoices c = LoadFilterChoices(m_dm, groups, IsOrdinaryUser(), CurrentLoginID());
    // Filling a box can change its text, which would run keepOnly and its term lookup in the
    // middle of loading. The blockers hold until the function returns.
    const QSignalBlocker a(cboRoom), b(cboClass), d(cboStudent), e(cboInstructor), f(cboTerm);
    const auto fill = [this](QComboBox* box, const QStringList& keys, LabelKind kind) {
        FillKeyCombo(box, keys, KeyLabels(m_dm, kind, keys));
    };
    fill(cboRoom, c.rooms, LabelKind::Room);
    fill(cboClass, c.classes, LabelKind::Class);
    fill(cboStudent, c.students, StudentLabelKind(groups));
    fill(cboInstructor, c.instructors, LabelKind::Instructor);
    fill(cboTerm, c.terms, LabelKind::Term);
}

void TfrmSchedFilter::showFilter() {
    // The stored filter is shown as it is. Without the flag, setting one box would empty those set
    // before it.
    m_setting = true;
    const std::pair<QComboBox*, const QString*> boxes[] = {{cboRoom, &m_schedule.RoomFilter},
                                                           {cboClass, &m_schedule.ClassFilter},
                                                           {cboInstructor, &m_schedule.InstructorFilter},
                                                           {cboStudent, &m_schedule.StudentFilter},
                                                           {cboTerm, &m_schedule.TermFilter}};
    for (const auto& [box, text] : boxes) {
        // Only an entry equal to the whole text, case included, becomes current. A key missing
        // from the list gives -1, and the text set afterwards still shows it; the other order
        // would lose that text.
        box->setCurrentIndex(box->findText(*text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        box->setEditText(*text);
    }
    // Today is the fallback for an empty date and for one that is not in the form yyyy-MM-dd:
    // "2024-02-30" is no valid date and gives today as well.
    QDate date = Clock::today();
    if (!m_schedule.DateFilter.trimmed().isEmpty()) {
        const QDate stored = QDate::fromString(m_schedule.DateFilter.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (stored.isValid()) date = stored;
    }
    dtpDate->setDate(date);
    memSQL->setPlainText(m_schedule.SQLFilter);
    (m_schedule.DateFilterType == 1 ? rbDate : rbTerm)->setChecked(true);
    m_setting = false;
    // Needed although rbTerm has a connection: with a stored type of 1 only rbDate is checked,
    // rbTerm was never on and sends no signal, and the term box would stay enabled beside the
    // date.
    dateFilterChanged();
}

int TfrmSchedFilter::dateFilterIndex() const {
    // Gives the same numbers as DateFilterType in the schedule; with neither button checked the
    // answer is 0, the term.
    return rbDate->isChecked() ? 1 : 0;
}

void TfrmSchedFilter::dateFilterChanged() {
    // Only the enabled state changes. The value of the disabled side is kept, so switching back
    // and forth loses nothing.
    const bool byTerm = dateFilterIndex() == 0;
    cboTerm->setEnabled(byTerm);
    lblTerm->setEnabled(byTerm);
    dtpDate->setEnabled(!byTerm);
    lblDate->setEnabled(!byTerm);
}

void TfrmSchedFilter::keepOnly(QComboBox* source) {
    // Emptying a box below sends its own editTextChanged. Without this test, typing a class would
    // empty the room, and the room's signal would then empty the class being typed.
    if (m_setting) return;
    m_setting = true;
    for (QComboBox* box : {cboClass, cboRoom, cboStudent, cboInstructor}) {
        // With a null source, as when the memo is entered, no box is skipped and all four are
        // emptied.
        if (box == source) continue;
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
    // Runs for every source, after the clearing: when a room was typed, the class is already empty
    // and the lookup works with an empty key.
    followClassTerm();
    m_setting = false;
}

void TfrmSchedFilter::followClassTerm() {
    // In date mode the term box is disabled and keeps its text.
    if (dateFilterIndex() != 0) return;
    QString term;
    try {
        // Runs for each change of the text, so half-typed class keys are looked up too. A failed
        // lookup must not interrupt the typing and is therefore not reported.
        term = TermOfClassKey(m_dm, cboClass->currentText());
    } catch (const EngineError&) {
        // The term box stays empty; the dialog accepts any text.
    }
    // As in showFilter, the text is set last so that a term missing from the list is still shown.
    cboTerm->setCurrentIndex(cboTerm->findText(term, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    cboTerm->setEditText(term);
}

bool TfrmSchedFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memSQL && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back to the window (after a message box, say) is not entering the memo.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) keepOnly(nullptr);
    }
    // The event is passed on, so the memo takes the focus as usual.
    return QDialog::eventFilter(watched, event);
}

void TfrmSchedFilter::btnOKClick() {
    // Blanks around the condition mean nothing to the database; a memo of blanks is empty.
    const QString sql = memSQL->toPlainText().trimmed();
    // Checked before anything is stored: a refused condition leaves the schedule unchanged and the
    // dialog open for correction. An empty condition needs no check.
    if (!sql.isEmpty() && !IsValidFilterSql(m_dm, sql)) {
        MsgBox(sql + QLatin1Char(' ') + TranslateText(QStringLiteral("is not valid SQL.")), MsgIcon::Warning);
        return;
    }
    FilterValues v;
    v.cls = cboClass->currentText();
    v.room = cboRoom->currentText();
    v.student = cboStudent->currentText();
    v.instructor = cboInstructor->currentText();
    // Term and date are both handed over, whichever is enabled; dateFilterType says which one was
    // chosen.
    v.term = cboTerm->currentText();
    v.sql = sql;
    v.date = dtpDate->date();
    v.dateFilterType = dateFilterIndex();
    ApplyFilterValues(m_schedule, v);
    accept();
}

bool ShowScheduleFilter(QWidget* parent) {
    TDM* dm = TDM::instance();
    if (!dm || !hasSchedule()) return false;
    bool accepted = false;
    // The dialog is built inside the guarded call because its constructor reads the database. If
    // that fails, the error is shown and accepted stays false, just as after Cancel.
    RunShowingErrors([&] {
        TfrmSchedFilter dialog(*dm, schedule(), parent);
        accepted = dialog.exec() == QDialog::Accepted;
    });
    return accepted;
}
