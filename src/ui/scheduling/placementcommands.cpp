/*
 * Carries out the pop-up menu's commands on the class last right-clicked and decides whether a
 * dragged or stretched block may keep its new times. A right-click stores only the class key,
 * which is looked up in the planner's model again before a command uses it. Each changing command
 * then weighs the schedule filter and the user's rights, asks for confirmation and works on the
 * data module inside RunShowingErrors. Moves arrive from the planner's signals when the block
 * already stands at its new place, so every refusal or failure in checkMove has to end in
 * revertLastChange.
 */
#include "ui/scheduling/placementcommands.h"

#include "ui/common/showerror.h"
#include "ui/scheduling/plannerwidget.h"
#include "ui/scheduling/scheduleview.h"

#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/enrollment/availability.h"
#include "core/enrollment/enrollment.h"
#include "core/scheduling/classclash.h"
#include "core/scheduling/placement.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/timetablebuilder.h"
#include "core/security/secure.h"

#include <QAction>
#include <exception>

using namespace qv;

namespace {

const QColor kHighlight(255, 255, 255); // a class of the filter while all classes show

void warn(const QString& text) {
    MsgBox(text, MsgIcon::Warning);
}

bool confirmed(const QString& text) {
    return ConfirmBox(TranslateText(text), BtnYesNo) == BtnYes;
}

bool isAdministrator() {
    return CurrentRights().administrator;
}

// An ordinary user changes no class and only his own enrollment (and none while read-only).
bool mayChangeEnrollmentOf(const QString& student) {
    const Rights r = CurrentRights();
    return r.administrator || (!r.readOnly && r.mayActFor(student));
}

// The warning for a command the user may not use here; "" when he may.
QString refusal(bool changesClass, const QString& student = {}) {
    if (isAdministrator()) return {};
    if (changesClass) return RefusalText(Guarded::ClassAssignment);
    if (mayChangeEnrollmentOf(student)) return {};
    // The read-only refusal comes before the general one, so a read-only user learns that no
    // enrollment can be changed rather than just this student's.
    if (const QString readOnly = RefusalText(Guarded::ClassEnrollment); !readOnly.isEmpty()) return readOnly;
    return TranslateText(QStringLiteral("Only Administrators may change another student's enrollment."));
}

// Shows the warning itself and returns true when the command must stop, so a caller only has to
// return. The click handlers call it even though PopupMenu1Popup has already reported what is
// allowed, because that report is just a signal and stops nothing here.
bool refused(bool changesClass, const QString& student = {}) {
    const QString text = refusal(changesClass, student);
    if (!text.isEmpty()) warn(text);
    return !text.isEmpty();
}

} // namespace

// Only moves and resizes are connected here. The right-click, pop-up and command handlers have to
// be called or connected by whoever creates this object.
TPlacementCommands::TPlacementCommands(TPlannerWidget* planner, const TScheduleView* view,
                                       const Commands& commands, QObject* parent)
    : QObject(parent), m_planner(planner), m_view(view), m_commands(commands) {
    connect(planner, &TPlannerWidget::itemMoved, this, &TPlacementCommands::Planner1ItemMove);
    connect(planner, &TPlannerWidget::itemResized, this, &TPlacementCommands::Planner1ItemSize);
}

TDM* TPlacementCommands::database() const {
    return TDM::instance();
}

// Without a schedule this yields one shared, default-constructed object, so callers can read the
// filter fields without a check of their own. It is static because a reference to it is handed
// out.
TSchedule& TPlacementCommands::filter() const {
    if (hasSchedule()) return schedule();
    static TSchedule none;
    return none;
}

// m_view is a QPointer, so a view that has been destroyed counts like none at all: just the
// filter's classes show.
bool TPlacementCommands::showAllClasses() const {
    return m_view && m_view->showAllClasses();
}

void TPlacementCommands::Planner1ItemRightClick(int index) {
    if (!m_planner->model().isValidIndex(index)) {
        // An empty place: no block is selected any more, so no command acts on the last one.
        m_selectedKey.clear();
        m_planner->setSelectedItem(-1);
        return;
    }
    const QString key = m_planner->model().item(index).key;
    // Breaks carry no class; they do not replace the selected block.
    if (key.isEmpty()) return;
    // The key was copied beforehand because setSelectedItem emits itemSelected, and a receiver may
    // replace the blocks that `index` refers to.
    m_planner->setSelectedItem(index);
    m_selectedKey = key;
}

// Checks the stored key against the current model. An index would go stale when the blocks are
// rebuilt, whereas a key still finds its class, or shows that it is gone.
QString TPlacementCommands::selectedKey() const {
    if (m_selectedKey.isEmpty() || m_planner->model().indexOfKey(m_selectedKey) < 0) return {};
    return m_selectedKey;
}

bool TPlacementCommands::requireSelection(QString& key) const {
    key = selectedKey();
    if (key.isEmpty()) warn(TranslateText(QStringLiteral("An item must be selected first.")));
    return !key.isEmpty();
}

// Membership in the filter is read from the block's colour alone, by exact comparison. Code that
// colours the blocks must therefore use the very value of kHighlight for classes of the filter
// while all classes show; a slightly different white would turn them into outsiders for the menu
// and for deletion.
bool TPlacementCommands::selectedIsHighlighted() const {
    const int index = m_planner->model().indexOfKey(m_selectedKey);
    return index >= 0 && m_planner->model().item(index).color == kHighlight;
}

// Reports for each command that depends on the filter or on rights whether it suits the selected
// block. With no selection it warns and emits nothing, which leaves the actions as they were.
void TPlacementCommands::PopupMenu1Popup() {
    QString key;
    if (!requireSelection(key)) return;
    const bool all = showAllClasses();
    // Assigning or adding makes sense just for a block outside the filter. With a room filter and
    // all classes showing, a grey block can be put into that room, while a highlighted one is
    // already part of the filter and gets no such offer.
    const bool open = all && !selectedIsHighlighted();
    const TSchedule& f = filter();
    const bool admin = isAdministrator();
    emit commandAllowed(m_commands.Assigntoroom1, admin && open && !f.RoomFilter.isEmpty());
    emit commandAllowed(m_commands.Assigntoinstructor1, admin && open && !f.InstructorFilter.isEmpty());
    emit commandAllowed(m_commands.Addclass1,
                        open && !f.StudentFilter.isEmpty() && mayChangeEnrollmentOf(f.StudentFilter));
    // A grey block is outside the filter: nothing destructive is offered for it. An ordinary user
    // may only drop a class of his own.
    const RemovalStep step = PlanClassRemoval(f, all, selectedIsHighlighted());
    emit commandAllowed(m_commands.Deleteclass1,
                        DeleteClassAllowed(f, admin) && step.action != ClassRemoval::Nothing &&
                            (admin || (step.action == ClassRemoval::EnrollmentDropped &&
                                       mayChangeEnrollmentOf(step.key))));
}

void TPlacementCommands::Deleteclass1Click() {
    QString cls;
    if (!requireSelection(cls)) return;
    const bool all = showAllClasses();
    // The plan is worked out again at the click with the same inputs as in PopupMenu1Popup, so it
    // follows the filter and colours of this moment.
    const RemovalStep step = PlanClassRemoval(filter(), all, selectedIsHighlighted());
    if (step.action == ClassRemoval::Nothing) {
        warn(TranslateText(
            QStringLiteral("This class is not part of the current filter, so it is not removed.")));
        return;
    }
    // Dropping an enrollment is the one removal that leaves the class itself alone, so it is
    // judged by the student in step.key. Any other step counts as changing the class and needs an
    // administrator.
    if (refused(step.action != ClassRemoval::EnrollmentDropped, step.key)) return;
    TDM* dm = database();
    if (!dm) return;
    QString question = TranslateText(QStringLiteral("Are you sure you want to delete this class?"));
    if (step.action == ClassRemoval::ClassDeleted) {
        // Rows that name the class go with it, or the class stays.
        ClassRecords records;
        if (!RunShowingErrors([&] { records = CountClassRecords(*dm, cls); })) return;
        // Attendance or grade records block the deletion, but enrollments do not. With 12 enrolled
        // and no records the question merely gains a line about the 12; a single grade record ends
        // the command here.
        if (records.attendance > 0 || records.grades > 0) {
            warn(TranslateText(QStringLiteral("%1 is not deleted: %2 students are enrolled in it, and %3 "
                                              "attendance and %4 grade records name it."))
                     .arg(cls)
                     .arg(records.enrolled)
                     .arg(records.attendance)
                     .arg(records.grades));
            return;
        }
        if (records.enrolled > 0)
            question += QLatin1Char('\n') +
                        TranslateText(QStringLiteral("%1 students are enrolled in it; their enrollments are "
                                                     "deleted with it."))
                            .arg(records.enrolled);
    }
    if (ConfirmBox(question, BtnYesNo) != BtnYes) return;
    RunShowingErrors([&] { RemoveClass(*dm, step, cls); });
}

void TPlacementCommands::Addclass1Click() {
    QString cls;
    if (!requireSelection(cls)) return;
    TDM* dm = database();
    if (!dm) return;
    const QString student = filter().StudentFilter;
    if (refused(false, student)) return;
    // These defaults hold when the later query is skipped: a full class is refused without asking
    // about availability, so `available` stays true and just the capacity warning appears.
    bool full = false, available = true;
    // A failed query returns before the results are looked at; otherwise the defaults would pass
    // for a class with room and a free student.
    if (!RunShowingErrors([&] {
            full = IsClassFull(*dm, cls);
            if (!full) available = IsAvailable(dm->DB, student, cls, EntityStudent);
        }))
        return;
    if (full) {
        warn(cls + QLatin1Char(' ') + TranslateText(QStringLiteral("is already at maximum capacity.")));
        return;
    }
    if (!available) {
        warn(student + QLatin1Char(' ') +
             TranslateText(QStringLiteral("is not available during ") + cls + QLatin1Char('.')));
        return;
    }
    if (!confirmed(QStringLiteral("Are you sure you want to add this class?"))) return;
    const bool tentative = TentativeEnrollment();
    RunShowingErrors([&] { AddStudentClass(*dm, student, cls, tentative); });
}

void TPlacementCommands::Editclass1Click() {
    QString cls;
    if (!requireSelection(cls)) return;
    emit editClassRequested(cls);
}

void TPlacementCommands::Assigntoroom1Click() {
    QString cls;
    if (!requireSelection(cls)) return;
    if (refused(true)) return;
    if (!confirmed(QStringLiteral("Are you sure you want to assign this class to the current room?"))) return;
    if (TDM* dm = database()) {
        const QString room = filter().RoomFilter;
        // The checks and the write share one guarded block after the confirmation, so an error in
        // a check also prevents the write. A conflict is tested before availability, and its
        // message wins when both apply.
        RunShowingErrors([&] {
            if (RoomTaken(*dm, cls, room))
                warn(QStringLiteral("This room cannot be assigned to the current class due to a conflict."));
            else if (IsAvailable(dm->DB, room, cls, EntityRoom))
                SetClassRoom(*dm, cls, room);
            else
                warn(QStringLiteral("This room is not available during the class ") + cls + QLatin1Char('.'));
        });
    }
}

void TPlacementCommands::Assigntoinstructor1Click() {
    QString cls;
    if (!requireSelection(cls)) return;
    if (refused(true)) return;
    TDM* dm = database();
    if (!dm) return;
    const QString instructor = filter().InstructorFilter;
    bool available = true;
    // Availability is settled before the user is asked, but the clash with other classes is tested
    // after the answer, directly before the write.
    if (!RunShowingErrors([&] { available = IsAvailable(dm->DB, instructor, cls, EntityInstructor); }))
        return;
    if (!available) {
        warn(QStringLiteral("The instructor is not available at this time."));
        return;
    }
    if (!confirmed(QStringLiteral("Are you sure you want to assign this class to the current instructor?")))
        return;
    RunShowingErrors([&] {
        if (InstructorHasClash(*dm, cls, instructor))
            warn(QStringLiteral("The instructor is already teaching a class at this time."));
        else
            SetClassInstructor(*dm, cls, instructor);
    });
}

void TPlacementCommands::Planner1ItemMove(const PlannerChange& change) {
    checkMove(change, true);
}

void TPlacementCommands::Planner1ItemSize(const PlannerChange& change) {
    checkMove(change, false);
}

void TPlacementCommands::refuseMove(const QString& text) {
    warn(text);
    m_planner->revertLastChange();
}

void TPlacementCommands::checkMove(const PlannerChange& change, bool moved) {
    // A change of day is refused because CheckClassTimes and SetClassTimes take just a start and
    // an end; a new day would show on the timetable without ever being stored.
    if (!isAdministrator() || change.newDay != change.oldDay) {
        refuseMove(QStringLiteral("Classes cannot be moved to different days at this time."));
        return;
    }
    TDM* dm = database();
    // Without a data module or a class key, as for a break, there is nothing to save, so the block
    // goes back without a message.
    if (!dm || change.key.isEmpty()) {
        m_planner->revertLastChange();
        return;
    }
    // A drag keeps the class's length; only a stretch changes it.
    const PlacementTimes t =
        moved ? DraggedClassTimes(change.oldBegin, change.oldEnd, change.newBegin, change.newEnd)
              : MovedClassTimes(change.oldBegin, change.oldEnd, change.newBegin, change.newEnd);
    TimeConflict conflict = TimeConflict::None;
    bool saved = false;
    // `conflict` still says None after a failed check, so the failure has to be caught here or the
    // move would be saved unchecked.
    if (!RunShowingErrors([&] { conflict = CheckClassTimes(*dm, change.key, t.start, t.end); })) {
        m_planner->revertLastChange();
        return;
    }
    if (conflict == TimeConflict::Room) {
        refuseMove(QStringLiteral("This room already has a class at this time."));
        return;
    }
    if (conflict == TimeConflict::Instructor) {
        refuseMove(QStringLiteral("This instructor already has a class at this time."));
        return;
    }
    // Both an error and a plain false from SetClassTimes mean that nothing was saved, and the
    // block goes back. After a success nothing is left to do, as the planner already shows the
    // move.
    if (!RunShowingErrors([&] { saved = SetClassTimes(*dm, change.key, t.start, t.end); }) || !saved) {
        m_planner->revertLastChange();
        return;
    }
}
