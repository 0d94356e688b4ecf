/*
 * Edits the classes of one or more students by moving keys between a left list (enrolled or
 * desired) and a right list (available). The left list is the working state: after each move the
 * right one is worked out again from it, and m_changed records that a save is pending. The lists
 * are loaded for the focused student, while a save of classes goes to a whole set of students,
 * remembered in m_loadedFor at loading. In ClassTypes mode the left list holds wishes instead, and
 * saving searches for schedules that fit them and offers these in a further dialog.
 */
#include "ui/enrollment/fClassSelector.h"

#include "core/common/busycursor.h"
#include "ui/common/showerror.h"

#include "ui/enrollment/classlistbox.h"
#include "ui/enrollment/fSelectSched.h"

#include "core/common/progress.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/enrollment/classinfo.h"
#include "core/enrollment/classlists.h"
#include "core/enrollment/enrollment.h"
#include "core/enrollment/enrollsave.h"
#include "core/enrollment/possibleschedules.h"
#include "core/scheduling/filterchoices.h"
#include "core/scheduling/keylabels.h"
#include "core/scheduling/schedule.h"
#include "core/security/secure.h"
#include "ui/common/help.h"
#include "ui/common/labelledlists.h"
#include "ui/common/windowlanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace qv;

namespace {

// The window's progress bar as the schedule search's progress.
class BarProgress : public Progress {
public:
    // The bar is borrowed and must outlive this object; the window owns it.
    explicit BarProgress(QProgressBar* bar) : m_bar(bar) {}
    void setRange(int minimum, int maximum) override {
        Progress::setRange(minimum, maximum);
        m_bar->setRange(minimum, maximum);
    }
    void setValue(int value) override {
        Progress::setValue(value);
        m_bar->setValue(value);
    }
    // The search runs in the window's own thread, so without this the bar would not repaint until
    // the search ends.
    void pump() override { QCoreApplication::processEvents(); }

private:
    QProgressBar* m_bar;
};

// The selector tells a failed read or save as a warning.
bool showingWarnings(const std::function<void()>& step) {
    return RunShowingErrors(step, MsgIcon::Warning);
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    if (hint) b->setToolTip(QString::fromUtf8(hint));
    // Push buttons in a QDialog are auto-default, so a focused one would take the Enter key;
    // turning that off leaves Enter to the button set as default.
    b->setAutoDefault(false);
    return b;
}

// The member pointer lets one function serve different text settings. The fallback applies only
// when there is no configuration; a configured but empty text comes back empty.
QString configured(QString TConfig::*field, const char* fallback) {
    return hasConfig() ? config().*field : QString::fromLatin1(fallback);
}

} // namespace

TfrmSelectClass::TfrmSelectClass(TDM& dm, Mode mode, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_mode(mode) {
    // FormCreate() comes first because FormShow() writes captions into the widgets it makes.
    // LoadStudent() is then called directly, since focusFirstStudent() selects with the list's
    // signals blocked.
    FormCreate();
    FormShow();
    // The window opens on a student, never on empty lists.
    if (focusFirstStudent()) LoadStudent();
}

void TfrmSelectClass::FormCreate() {
    setObjectName(QStringLiteral("frmSelectClass"));
    setWindowTitle(QStringLiteral("Class Selector"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    lblStudent = new QLabel(this);
    lblStudent->setObjectName(QStringLiteral("lblStudent"));
    lblEnrolled = new QLabel(this);
    lblEnrolled->setObjectName(QStringLiteral("lblEnrolled"));
    lblAvailable = new QLabel(this);
    lblAvailable->setObjectName(QStringLiteral("lblAvailable"));
    // Composed from the terms and the mode through TranslateText.
    for (QLabel* l : {lblStudent, lblEnrolled, lblAvailable})
        KeepOwnCaption(l);

    lbStudents = new QListWidget(this);
    lbStudents->setObjectName(QStringLiteral("lbStudents"));
    lbStudents->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbStudents->setUniformItemSizes(true); // tens of thousands of students lay out at once
    lblStudent->setBuddy(lbStudents);

    lboxEnroll = new TClassListBox(this);
    lboxEnroll->setObjectName(QStringLiteral("lboxEnroll"));
    lboxAvail = new TClassListBox(this);
    lboxAvail->setObjectName(QStringLiteral("lboxAvail"));
    // Set in both directions, because a list accepts a drop only from its own partner.
    lboxEnroll->setPartner(lboxAvail);
    lboxAvail->setPartner(lboxEnroll);
    lblEnrolled->setBuddy(lboxEnroll);
    lblAvailable->setBuddy(lboxAvail);

    btnAllLeft = button(this, "btnAllLeft", "<<", "Move all left");
    btnLeft = button(this, "btnLeft", "<", "Move selected to left");
    btnRight = button(this, "btnRight", ">", "Move selected to right");
    btlAllRight = button(this, "btlAllRight", ">>", "Move all to right");
    btnOK = button(this, "btnOK", "&Save", "Save the schedule");
    btnOK->setDefault(true);
    btnCancel = button(this, "btnCancel", "&Cancel", nullptr);

    chkOverridePreReqs = new QCheckBox(QStringLiteral("Override Pre-requisites"), this);
    chkOverridePreReqs->setObjectName(QStringLiteral("chkOverridePreReqs"));
    chkOverridePreReqs->setToolTip(QStringLiteral("Set to ignore class pre-requisites"));
    chkOverridePreReqs->setEnabled(!IsOrdinaryUser());

    chkShowRefused = new QCheckBox(QStringLiteral("Show refused classes"), this);
    chkShowRefused->setObjectName(QStringLiteral("chkShowRefused"));
    chkShowRefused->setToolTip(
        QStringLiteral("Also list the classes the rules leave out, greyed; point at one to see why"));
    // Only classes are refused, and a group is only ever offered what it has.
    chkShowRefused->setVisible(m_mode == Mode::Classes);
    chkShowRefused->setEnabled(!GroupScheduling());

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(12);

    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* b : {btnAllLeft, btnLeft, btnRight, btlAllRight}) {
        b->setFixedWidth(44);
        moves->addWidget(b);
    }
    moves->addStretch(1);

    // Type-to-search over the long lists; the student list's selection is what Save uses, so
    // hiding a student never deselects him.
    edtSearchStudents = AttachSearchBox(lbStudents, QStringLiteral("edtSearchStudents"), true);
    edtSearchAvail = AttachSearchBox(lboxAvail, QStringLiteral("edtSearchAvail"), false);

    auto* lists = new QGridLayout;
    lists->addWidget(lblStudent, 0, 0);
    lists->addWidget(edtSearchStudents, 1, 0);
    lists->addWidget(lbStudents, 2, 0);
    lists->addWidget(lblEnrolled, 0, 1);
    // The left list has no search box, so it spans rows 1 and 2 and lines up with its neighbours'
    // search boxes and lists together.
    lists->addWidget(lboxEnroll, 1, 1, 2, 1);
    lists->addLayout(moves, 2, 2);
    lists->addWidget(lblAvailable, 0, 3);
    lists->addWidget(edtSearchAvail, 1, 3);
    lists->addWidget(lboxAvail, 2, 3);
    lists->setColumnStretch(0, 2);
    lists->setColumnStretch(1, 3);
    lists->setColumnStretch(3, 3);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkOverridePreReqs);
    bottom->addWidget(chkShowRefused);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto* body = new QVBoxLayout(this);
    body->addLayout(lists, 1);
    body->addLayout(bottom);
    body->addWidget(ProgressBar1);
    resize(1120, 520);

    // Filled before the connections below exist, so that filling cannot start a load.
    fillStudents();

    // Queued: a keyboard move selects before it moves the focus, and the focused item decides.
    connect(lbStudents, &QListWidget::itemSelectionChanged, this, &TfrmSelectClass::LoadStudent,
            Qt::QueuedConnection);
    connect(chkOverridePreReqs, &QCheckBox::clicked, this, &TfrmSelectClass::LoadStudent);
    // Needs only the right list refilled. The override box above goes through LoadStudent()
    // instead, which reloads both lists and first asks about pending moves.
    connect(chkShowRefused, &QCheckBox::toggled, this, &TfrmSelectClass::rebuildAvailable);
    connect(btnLeft, &QPushButton::clicked, this, &TfrmSelectClass::btnLeftClick);
    connect(btnAllLeft, &QPushButton::clicked, this, &TfrmSelectClass::btnAllLeftClick);
    connect(btnRight, &QPushButton::clicked, this, &TfrmSelectClass::btnRightClick);
    connect(btlAllRight, &QPushButton::clicked, this, &TfrmSelectClass::btlAllRightClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSelectClass::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (TClassListBox* box : {lboxEnroll, lboxAvail}) {
        connect(box, &TClassListBox::entriesDropped, this,
                [this](TClassListBox* source, int row) { DropEntries(source, row); });
        connect(box, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem* item) { ShowInfo(item->text()); });
    }
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowHelpContext(HelpClassSelector); });
}

void TfrmSelectClass::FormShow() {
    if (parentWidget()) parentWidget()->window()->raise();
    if (hasConfig()) {
        const TConfig& c = config();
        QFont f = font();
        // An empty font name or a size of 0 or less keeps what the dialog already has, each
        // independently of the other.
        if (!c.Font.Name.isEmpty()) f.setFamily(c.Font.Name);
        if (c.Font.Size > 0) f.setPointSize(c.Font.Size);
        setFont(f);
    }
    const QString classTerm = configured(&TConfig::ClassTerm, "Class");
    const QString classes = PluralTerm(classTerm);
    if (m_mode == Mode::ClassTypes) {
        lblEnrolled->setText(TranslatePhrase(QStringLiteral("Desired ") + classTerm + QStringLiteral(" Types"),
                                             TranslateText(QStringLiteral("Desired")) + u' ' + classTerm + u' ' +
                                                 TranslateText(QStringLiteral("Types"))));
        lblAvailable->setText(TranslatePhrase(QStringLiteral("Available ") + classTerm + QStringLiteral(" Types"),
                                              TranslateText(QStringLiteral("Available")) + u' ' + classTerm + u' ' +
                                                  TranslateText(QStringLiteral("Types"))));
        btnOK->setText(TranslateText(QStringLiteral("OK")));
        btnCancel->setText(TranslateText(QStringLiteral("Cancel")));
        KeepOwnCaption(btnOK);
        KeepOwnCaption(btnCancel);
    } else {
        const QString enrolled = ListsGroups() ? QStringLiteral("Assigned") : QStringLiteral("Enrolled");
        lblEnrolled->setText(TranslatePhrase(enrolled + u' ' + classes, TranslateText(enrolled) + u' ' + classes));
        lblAvailable->setText(TranslatePhrase(QStringLiteral("Available ") + classes,
                                              TranslateText(QStringLiteral("Available")) + u' ' + classes));
    }
    // "Group" is a fixed word and is translated below; the configured student term is the
    // installation's own wording and is shown as it stands.
    const QString student = ListsGroups() ? QStringLiteral("Group") : configured(&TConfig::StudentTerm, "Student");
    lblStudent->setText(TranslatePhrase(student + u':', (ListsGroups() ? TranslateText(student) : student) + u':'));
}

// Keys and labels are read in separate guarded steps, so a failure to read the labels still leaves
// the keys in the list to work with.
void TfrmSelectClass::fillStudents() {
    QStringList keys;
    showingWarnings([&] { keys = StudentChoices(m_dm, ListsGroups(), IsOrdinaryUser(), CurrentLoginID()); });
    lbStudents->addItems(keys);
    QHash<QString, QString> labels;
    showingWarnings([&] { labels = KeyLabels(m_dm, StudentLabelKind(ListsGroups()), keys); });
    SetKeyLabels(lbStudents, labels);
}

bool TfrmSelectClass::focusFirstStudent() {
    if (lbStudents->count() == 0) return false;
    // The student the timetable is filtered on, else the first one.
    int row = 0;
    // A filter that names a student who is not in the list, such as one this user may not see,
    // leaves row 0 chosen.
    if (hasSchedule() && !schedule().StudentFilter.isEmpty()) {
        const QList<QListWidgetItem*> found = lbStudents->findItems(schedule().StudentFilter, Qt::MatchExactly);
        if (!found.isEmpty()) row = lbStudents->row(found.first());
    }
    // Without the blocker this selection would queue a second LoadStudent() after the one the
    // constructor makes.
    const QSignalBlocker quiet(lbStudents);
    lbStudents->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    lbStudents->scrollToItem(lbStudents->item(row), QAbstractItemView::PositionAtCenter);
    return true;
}

// Must follow each refill, because setEntries() replaces the items and the labels belong to them.
// It asks for shownKeys() rather than entries(), so refused classes get labels too.
void TfrmSelectClass::labelClassLists() {
    const LabelKind kind = m_mode == Mode::Classes ? LabelKind::ClassWithSeats : LabelKind::ClassType;
    for (TClassListBox* box : {lboxEnroll, lboxAvail}) {
        QHash<QString, QString> labels;
        showingWarnings([&] { labels = KeyLabels(m_dm, kind, box->shownKeys()); });
        SetKeyLabels(box, labels);
    }
    // The refilled items are new, so the text in the search box has to be applied to them again.
    ApplySearch(lboxAvail, edtSearchAvail, false);
}

// Gives the focused student, who is one person even when several are selected; the lists are
// loaded for him alone.
QString TfrmSelectClass::currentStudent() const {
    const QListWidgetItem* item = lbStudents->currentItem();
    return item ? item->text() : QString();
}

QStringList TfrmSelectClass::selectedStudents() const {
    QStringList out;
    for (int i = 0; i < lbStudents->count(); ++i)
        if (lbStudents->item(i)->isSelected()) out << lbStudents->item(i)->text();
    return out;
}

// Both tests are needed: a Ctrl+click can deselect the focused student, which leaves a current
// item but no selection.
bool TfrmSelectClass::canWork() const {
    return lbStudents->currentItem() && !lbStudents->selectedItems().isEmpty();
}

// Settles pending moves first, then refills both lists, and only then records whom they belong to.
// With nothing selected it returns early and leaves lists, m_loadedFor and m_changed as they were.
void TfrmSelectClass::LoadStudent() {
    if (!canWork()) return;
    // Pending moves were made for the students the lists were loaded for, not for the ones just
    // clicked: a Yes saves them there.
    if (m_changed &&
        ConfirmBox(TranslateText(QStringLiteral("Save enrollment changes?")), BtnYesNo) == BtnYes) {
        if (m_mode == Mode::Classes)
            saveClasses(m_loadedFor);
        else
            saveClassTypes();
    }
    const BusyCursor busy;
    const QString student = currentStudent();
    const bool override = chkOverridePreReqs->isChecked();
    showingWarnings([&] {
        if (m_mode == Mode::Classes) {
            lboxEnroll->setEntries(StudentClassList(m_dm, student));
            fillAvailable();
        } else {
            // Wishes are not read back from the data: the desired list starts empty, so the
            // available types are asked for with nothing chosen yet.
            lboxEnroll->clear();
            lboxAvail->setEntries(AvailableClassTypes(m_dm, student, {}, override));
        }
    });
    labelClassLists();
    m_loadedFor = selectedStudents();
    m_changed = false;
}

// Works out the right list from the focused student and the current left list, so a change to
// lboxEnroll has to be made before this is called.
void TfrmSelectClass::fillAvailable() {
    const QString student = currentStudent();
    const bool override = chkOverridePreReqs->isChecked();
    if (m_mode == Mode::ClassTypes) {
        lboxAvail->setEntries(AvailableClassTypes(m_dm, student, lboxEnroll->entries(), override));
        return;
    }
    QList<RefusedClass> refused;
    // A null pointer asks for no refused classes; the list then stays empty and setEntries() adds
    // the available keys only.
    const bool withRefused = chkShowRefused->isChecked() && chkShowRefused->isEnabled();
    const QStringList available =
        AvailableClasses(m_dm, student, lboxEnroll->entries(), override, withRefused ? &refused : nullptr);
    lboxAvail->setEntries(available, refused);
}

// The step shared by the moves, the drop and the refused box. The left list keeps its entries and
// order and is only labelled again, which newly added keys need.
void TfrmSelectClass::rebuildAvailable() {
    if (!lbStudents->currentItem()) return;
    const BusyCursor busy;
    showingWarnings([&] { fillAvailable(); });
    labelClassLists();
}

void TfrmSelectClass::moveLeft(bool all) {
    if (!lbStudents->currentItem()) return;
    // The keys are not taken out of the right list here, as the rebuild below replaces its whole
    // content. Both calls leave refused classes out.
    const QStringList moving = all ? lboxAvail->entries() : lboxAvail->selectedEntries();
    lboxEnroll->addItems(moving);
    rebuildAvailable();
    m_changed = true;
}

void TfrmSelectClass::moveRight(bool all) {
    if (lboxEnroll->count() == 0 || !lbStudents->currentItem()) return;
    // Runs from the end because taking an item shifts the later ones up. With rows 1 and 2
    // selected, going upwards would take row 1, move row 2 into its place and step past it.
    // takeItem() hands over ownership, hence the delete.
    for (int i = lboxEnroll->count() - 1; i >= 0; --i)
        if (all || lboxEnroll->item(i)->isSelected()) delete lboxEnroll->takeItem(i);
    rebuildAvailable();
    m_changed = true;
}

void TfrmSelectClass::btnLeftClick() {
    moveLeft(false);
}
void TfrmSelectClass::btnAllLeftClick() {
    moveLeft(true);
}
void TfrmSelectClass::btnRightClick() {
    moveRight(false);
}
void TfrmSelectClass::btlAllRightClick() {
    moveRight(true);
}

void TfrmSelectClass::DropEntries(TClassListBox* source, int row) {
    if (!source || !source->partner() || !lbStudents->currentItem()) return;
    TClassListBox* target = source->partner();
    // The keys are copied before the items that hold them are deleted.
    const QStringList moving = source->selectedEntries();
    if (moving.isEmpty()) return;
    for (int i = source->count() - 1; i >= 0; --i)
        if (source->item(i)->isSelected()) delete source->takeItem(i);
    // Removing from the source does not shift this row, since the target is the other list. A row
    // of -1 becomes the end.
    if (row < 0 || row > target->count()) row = target->count();
    target->insertItems(row, moving);
    // A drop onto the left list keeps its position; one onto the right list loses it here, as that
    // list is built anew.
    rebuildAvailable();
    m_changed = true;
}

void TfrmSelectClass::ShowInfo(const QString& entry) {
    // In the other mode the entries are class types, not classes that could be looked up.
    if (m_mode != Mode::Classes) return;
    showingWarnings([&] { ShowClassInfo(m_dm, entry); });
}

// Saves the same left list for each student given. False means there were no students or the save
// was stopped; m_changed then stays as it was, so unsaved moves are still asked about later.
bool TfrmSelectClass::saveClasses(const QStringList& students) {
    if (students.isEmpty()) return false;
    EnrollmentSaveResult result;
    {
        const BusyCursor busy;
        result = SaveEnrollment(m_dm, students, lboxEnroll->entries());
    }
    if (result.stopped) return false;
    // The right list is worked out again after the save, so that it reflects the data as now
    // stored.
    rebuildAvailable();
    m_changed = false;
    return true;
}

// Stores nothing itself: it searches for schedules that hold all the desired types and leaves the
// choice to the next dialog. An empty wish list skips the search.
void TfrmSelectClass::saveClassTypes() {
    const QStringList desired = lboxEnroll->entries();
    if (!desired.isEmpty()) {
        QStringList lines;
        {
            // The inner block restores the normal cursor before the selection dialog or the
            // message is shown.
            const BusyCursor busy;
            BarProgress progress(ProgressBar1);
            showingWarnings([&] {
                // The search is made for the focused student, but the schedules found are offered
                // for all selected students.
                lines = PossibleSchedules(m_dm, desired, currentStudent(), progress,
                                          chkOverridePreReqs->isChecked());
            });
        }
        ProgressBar1->setValue(0);
        if (!lines.isEmpty()) {
            TfrmSelectSched select(m_dm, lines, selectedStudents(), this);
            if (select.exec() == QDialog::Accepted) {
                // Once a schedule has been accepted, both lists are emptied; after a cancel they
                // stay, so the wishes can be changed and tried again.
                lboxEnroll->clear();
                lboxAvail->clear();
            }
        } else {
            MsgBox(TranslateText(QStringLiteral("A schedule with these")) + u' ' +
                       PluralTerm(configured(&TConfig::ClassTerm, "Class")) + u' ' +
                       TranslateText(QStringLiteral("is not available.")),
                   MsgIcon::Warning);
        }
    }
    m_changed = false;
}

void TfrmSelectClass::btnOKClick() {
    if (!canWork()) return;
    if (m_mode == Mode::Classes) {
        // After a successful save the lists count as those of the students just saved, so a later
        // question about pending moves is answered for them.
        if (saveClasses(selectedStudents())) m_loadedFor = selectedStudents();
    } else {
        saveClassTypes();
    }
}

// True means that the window was shown and closed again, not that anything was saved.
bool ShowClassSelector(QWidget* parent) {
    if (OrdinaryUserReadOnly()) {
        MsgBox(TranslateText(QStringLiteral("Only Administrators may edit class enrollment.")),
               MsgIcon::Warning);
        return false;
    }
    TDM* dm = TDM::instance();
    if (!dm) return false;
    TfrmSelectClass form(*dm, TfrmSelectClass::Mode::Classes, parent);
    form.exec();
    return true;
}

// The same window in its other mode, where the left list starts empty and OK leads to a choice of
// schedules. The result again tells only that the window was shown.
bool ShowAutoScheduleStudents(QWidget* parent) {
    TDM* dm = TDM::instance();
    if (!dm) return false;
    TfrmSelectClass form(*dm, TfrmSelectClass::Mode::ClassTypes, parent);
    form.exec();
    return true;
}
