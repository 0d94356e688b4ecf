// The main menu and the timetable item pop-up, built from one table each.
#include "ui/shell/fMain.h"
#include "ui/shell/mainicons.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// The kind selects how buildMenus creates the action. A Menu row also becomes the target for the
// rows after it.
enum class Row { Menu, Item, SubMenu, Separator };

// The member pointer names a field of the window rather than an address in one window, so the
// tables can be constant. An empty keys string means no shortcut.
struct MenuRow {
    Row kind;
    QAction* TfrmMain::*member;
    const char* name;
    const char* caption;
    const char* keys;
};

// Field pointer and object name come from the same token, so they cannot drift apart: Exit1 yields
// both &TfrmMain::Exit1 and "Exit1".
#define M(kind, name, caption, keys)                                                                         \
    { Row::kind, &TfrmMain::name, #name, caption, keys }

// Row order is screen order, and a row belongs to the nearest Menu row above it, so the first row
// must be a Menu. Separators have fields of their own because some are handled later:
// RefreshControls shows or hides N7 together with OpenSite1.
const MenuRow kMainMenu[] = {
    M(Menu, File1, "&File", ""),
    M(Item, ExportScheduletoCSV1, "&Export Schedule to CSV", ""),
    M(Item, ExportScheduletoHTML1, "Export Schedule to &HTML", ""),
    M(Item, ExportScheduletoPDF1, "Export Schedule to &PDF", ""),
    M(Item, ExportScheduletoiCalendar1, "Export Schedule to i&Calendar", ""),
    M(Separator, N9, "-", ""),
    M(Item, Login1, "L&ogin", ""),
    M(Item, Logout1, "Logo&ut", ""),
    M(Item, ChangePassword1, "&Change Password", ""),
    M(Separator, N1, "-", ""),
    M(Item, OpenSite1, "&Open Site", ""),
    M(Separator, N7, "-", ""),
    M(SubMenu, Language2, "&Language", ""),
    M(Separator, N11, "-", ""),
    M(Item, Exit1, "E&xit", ""),

    M(Menu, Search2, "&Search", ""),
    M(Item, FindStudent1, "&Find Student", "Ctrl+F"),
    M(Item, FindNext1, "Find &Next", "F3"),

    M(Menu, View1, "&View", ""),
    M(Item, Filters1, "&Filters", "Ctrl+Alt+F"),
    M(Item, ShowAllClasses1, "Show &All Classes", ""),
    M(Separator, N3, "-", ""),
    M(Item, Reports1, "&Reports", "Alt+R"),
    M(Item, PrintScheduleReport1, "&Print Schedule Report", ""),
    M(Item, PrintAllScheduleReports1, "Print A&ll Student Schedules", ""),
    M(Item, SheduleHTMLReport1, "&HTML Schedule Report", ""),
    M(Item, SaveAllHTMLScheduleReports1, "Save All HT&ML Student Schedules", ""),
    M(Item, SaveAllPDFScheduleReports1, "Save All PDF Student Sched&ules", ""),
    M(Item, Roster1, "S&tudent Roster", ""),
    M(Item, DailySchedule1, "&Daily Schedule", ""),
    M(Item, StudentGradebook1, "Student &Gradebook", ""),
    M(Separator, N10, "-", ""),
    M(Item, RefreshSchedule1, "Refresh &Schedule", "Ctrl+R"),

    M(Menu, Tools1, "&Tools", ""),
    M(Item, DataManager1, "Data &Manager", ""),
    M(Item, AddClasses1, "Edit Cl&ass Enrollment", "Ctrl+A"),
    M(Item, AutoSchedule1, "Auto &Schedule Students", ""),
    M(Item, AutoScheduleStudentsInBulk1, "Auto Schedule Students In &Bulk", ""),
    M(Item, AssignRoomstoClasses1, "Assign &Rooms to Classes", ""),
    M(Item, AssignInstructorstoClasses1, "Assign &Instructors to Classes", ""),
    M(Item, AssignStudentstoGroups1, "Assign Students to &Groups", ""),
    M(Item, AutoSchedulebyRequirements1, "Auto Schedule by Re&quirements", ""),
    M(Item, AccountsReceivable1, "A&ccounts Receivable", ""),
    M(Item, ManageAttendance1, "Manage A&ttendance", ""),
    M(Item, ManageAvailability1, "Manage A&vailability", ""),
    M(Separator, N5, "-", ""),
    M(Item, Options1, "&Options", ""),

    M(Menu, Help1, "&Help", ""),
    M(Item, Index1, "&Quorvin Help", ""),
    M(Item, Secondary1, "&Secondary", ""),
    M(Item, Search1, "&Keyword Search", ""),
    M(Item, CommonQuestions1, "Common &Questions", ""),
    M(Separator, N4, "-", ""),
    M(Item, EmailFeedback1, "Email &Feedback", ""),
    M(Separator, N8, "-", ""),
    M(Item, CheckforNewVersion1, "Check for New &Version", ""),
    M(Separator, N2, "-", ""),
    M(Item, About1, "&About", ""),
};

// The pop-up loop reads only caption, name and member. A Separator kind or a shortcut entered here
// would have no effect.
const MenuRow kPopupMenu[] = {
    M(Item, Deleteclass1, "&Delete class", ""),
    M(Item, Addclass1, "&Add class", ""),
    M(Item, Editclass1, "&Edit class", ""),
    M(Item, Assigntoroom1, "Assign to &room", ""),
    M(Item, Assigntoinstructor1, "Assign to &instructor", ""),
};

#undef M

} // namespace

// Fills the window's action fields, so it must run before code that uses them, such as
// attachPlacement, which plugs commands into the pop-up items, and RefreshControls, which shows
// and hides menu entries.
void TfrmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* current = nullptr;
    for (const MenuRow& row : kMainMenu) {
        QAction* action = nullptr;
        switch (row.kind) {
        case Row::Menu:
            current = bar->addMenu(QString::fromUtf8(row.caption));
            current->setObjectName(QString::fromLatin1(row.name));
            // A menu is represented in its field by its own action, so hiding or disabling that
            // action affects the whole menu.
            action = current->menuAction();
            break;
        case Row::SubMenu: {
            // current is left alone, so rows after the sub-menu go on in the parent menu: N11 and
            // Exit1 follow Language2 but land in File. The sub-menu itself starts empty.
            QMenu* sub = current->addMenu(QString::fromUtf8(row.caption));
            sub->setObjectName(QString::fromLatin1(row.name));
            action = sub->menuAction();
            break;
        }
        case Row::Item:
            action = current->addAction(QString::fromUtf8(row.caption));
            // Tests the first character, so "" sets no shortcut while "Ctrl+F" does.
            if (*row.keys) action->setShortcut(QKeySequence(QString::fromLatin1(row.keys)));
            break;
        case Row::Separator:
            action = current->addSeparator();
            break;
        }
        // For Menu and SubMenu rows the menu and its action now share one name, so a lookup by
        // name must also give the type.
        action->setObjectName(QString::fromLatin1(row.name));
        // Stores the action in the field the row points to; for the Exit1 row this is the same as
        // Exit1 = action.
        this->*row.member = action;
    }

    // Owned by the window but not attached to the menu bar.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const MenuRow& row : kPopupMenu) {
        QAction* action = PopupMenu1->addAction(QString::fromUtf8(row.caption));
        action->setObjectName(QString::fromLatin1(row.name));
        this->*row.member = action;
    }

    // Being checkable, the item flips its state on a click and emits toggled, which scheduleView()
    // connects to the view. It starts unchecked.
    ShowAllClasses1->setCheckable(true);
    // The student roster has no window of its own; the item stays in the menu, never shown.
    Roster1->setVisible(false);

    using qv::MainIcon;
    // The array copies the action pointers, so it can only be built after both loops have filled
    // the fields.
    const std::pair<QAction*, MainIcon> icons[] = {
        {Filters1, MainIcon::Filter},
        {AddClasses1, MainIcon::Enrollment},
        {FindStudent1, MainIcon::Find},
        {FindNext1, MainIcon::FindNext},
        {AutoSchedule1, MainIcon::AutoSchedule},
        {RefreshSchedule1, MainIcon::Refresh},
        {Reports1, MainIcon::Report},
        {DataManager1, MainIcon::Data},
        {Options1, MainIcon::Options},
        {Index1, MainIcon::Help},
        {Exit1, MainIcon::Exit},
    };
    for (const auto& [action, icon] : icons)
        action->setIcon(qv::mainIcon(icon));
}
