/*
 * Runs the core's automatic scheduling jobs on the current data module and tells the caller
 * whether anything changed. The entry points wrap their job in runJob, which shows an error
 * instead of letting it out. Those with a long job give it a progress object that opens a status
 * dialog on the first report and turns its Cancel button into a cancelled job. That object lives
 * inside the job's lambda, so an error leaving the job closes the dialog on its way out.
 */
#include "ui/scheduling/autoschedule.h"

#include "ui/common/fStatusDialog.h"
#include "ui/common/showerror.h"

#include "core/datastore/datamodule.h"
#include "core/scheduling/autoassign.h"
#include "core/scheduling/requirements.h"

#include <QPointer>
#include <memory>

namespace {

// The status dialog, made and shown when the job reports its first step (after its question has
// been answered), released with the job.
class StatusDialogProgress : public qv::Progress {
public:
    explicit StatusDialogProgress(QWidget* owner) : m_owner(owner) {}
    // Without a report there was never a dialog to close. The dialog is hidden at once, while its
    // deletion waits for the event loop.
    ~StatusDialogProgress() override {
        if (!m_dialog) return;
        m_dialog->hide();
        m_dialog->deleteLater();
    }

    void setRange(int minimum, int maximum) override {
        qv::Progress::setRange(minimum, maximum);
        dialog()->setRange(minimum, maximum);
    }
    void setValue(int value) override {
        qv::Progress::setValue(value);
        dialog()->setValue(value);
    }
    void setText(const QString& text) override {
        qv::Progress::setText(text);
        dialog()->setText(text);
    }
    void pump() override {
        dialog()->pump();
        // Asked after the pump, so a click handled there cancels in the same call. The pointer is
        // tested again because handling events can destroy the dialog.
        if (m_dialog && m_dialog->CancelRequested()) cancel();
    }

private:
    TfrmStatusDialog* dialog() {
        if (!m_dialog) {
            m_dialog = new TfrmStatusDialog(m_owner);
            // setText stores the text in the base first, so a dialog made by that very call starts
            // with it.
            m_dialog->setText(text());
            m_dialog->showStatus();
        }
        return m_dialog;
    }

    QWidget* m_owner;
    QPointer<TfrmStatusDialog> m_dialog;
};

template <typename Job> bool runJob(Job job) {
    // Stays false when the job throws, as the assignment is then not reached.
    bool changed = false;
    RunShowingErrors([&] { changed = job(); });
    return changed;
}

} // namespace

bool AutoSchedulebyRequirements(QWidget* owner) {
    return runJob([owner] {
        StatusDialogProgress progress(owner);
        const qv::RequirementsRun run = qv::AutoScheduleByRequirements(*qv::TDM::instance(), progress);
        return run.status == qv::RequirementsRun::Done;
    });
}

bool AssignRoomstoClasses(QWidget* owner) {
    return runJob([owner] {
        StatusDialogProgress progress(owner);
        return qv::AssignRooms(*qv::TDM::instance(), progress).status == qv::AssignRun::Done;
    });
}

bool AssignInstructorstoClasses(QWidget* owner) {
    return runJob([owner] {
        StatusDialogProgress progress(owner);
        return qv::AssignInstructors(*qv::TDM::instance(), progress).status == qv::AssignRun::Done;
    });
}

bool AssignStudentstoGroups(QWidget*) {
    return runJob([] {
        const qv::AssignRun run = qv::AssignStudentsToGroups(*qv::TDM::instance());
        // A stopped run counts as a change here, while the other jobs accept Done alone.
        return run.status == qv::AssignRun::Done || run.status == qv::AssignRun::Stopped;
    });
}
