// The timetable's working surface in the main window: the block pop-up menu's commands, drag and
// stretch checks, the availability window's command and the automatic schedulers.
#include "ui/shell/fMain.h"

#include "ui/datamanager/fTables.h"
#include "ui/enrollment/bulkcommand.h"
#include "ui/enrollment/fClassSelector.h"
#include "ui/enrollment/fManageAvailability.h"
#include "ui/scheduling/autoschedule.h"
#include "ui/scheduling/placementcommands.h"
#include "ui/scheduling/plannerwidget.h"

#include <QAction>

void TfrmMain::attachPlacement() {
    m_placement = new TPlacementCommands(
        Planner1, &scheduleView(), {Deleteclass1, Addclass1, Editclass1, Assigntoroom1, Assigntoinstructor1},
        this);
    connect(m_placement, &TPlacementCommands::commandAllowed, this, &TfrmMain::setCommandAllowed);
    connect(m_placement, &TPlacementCommands::editClassRequested, this,
            [this](const QString& cls) { ShowDataManager(this, QStringLiteral("Classes"), cls); });

    TPlacementCommands* p = m_placement;
    plugCommand(Deleteclass1, [p] { p->Deleteclass1Click(); });
    plugCommand(Addclass1, [p] { p->Addclass1Click(); });
    plugCommand(Assigntoroom1, [p] { p->Assigntoroom1Click(); });
    plugCommand(Assigntoinstructor1, [p] { p->Assigntoinstructor1Click(); });
    plugCommand(Editclass1, [p] { p->Editclass1Click(); });
    // Offered once the menu has opened on a block that allows them.
    for (QAction* a : {Addclass1, Assigntoroom1, Assigntoinstructor1})
        setCommandAllowed(a, false);

    plugCommand(ManageAvailability1, [this] { ShowManageAvailability(this); });

    // The automatic schedulers replace classes wholesale; their changes announce themselves.
    for (auto [command, run] : {std::pair{AutoSchedulebyRequirements1, &::AutoSchedulebyRequirements},
                                std::pair{AssignRoomstoClasses1, &::AssignRoomstoClasses},
                                std::pair{AssignInstructorstoClasses1, &::AssignInstructorstoClasses},
                                std::pair{AssignStudentstoGroups1, &::AssignStudentstoGroups}})
        plugCommand(command, [this, run] { run(this); });

    // Students scheduled from wished class types; their enrollments announce themselves.
    plugCommand(AutoSchedule1, [this] { ShowAutoScheduleStudents(this); });
    plugCommand(AutoScheduleStudentsInBulk1, [this] {
        CancelRequested = false;
        AutoScheduleStudentsInBulk(this);
    });
}
