// The toolbar band at the top of the client area. Each button is its own action that runs its
// menu command, so the two can be gated apart (btnData and btnConfig follow the rights).
#include "ui/shell/fMain.h"
#include "ui/shell/mainicons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>

namespace {

// Holds pointers to members, not actions, so one constant table can serve before a window exists;
// buildToolBar resolves them with this->*.
struct ButtonRow {
    QAction* TfrmMain::*member; // null for an 8 px gap
    const char* name;
    const char* hint;
    QAction* TfrmMain::*command;
    qv::MainIcon icon;
};

using qv::MainIcon;
// Takes the object name from the member name itself, so B(btnFind, ...) stores both
// &TfrmMain::btnFind and "btnFind" and the two cannot drift apart.
#define B(name, hint, command, icon)                                                                         \
    { &TfrmMain::name, #name, hint, &TfrmMain::command, MainIcon::icon }
// The Help icon here is filler: the loop leaves a gap row before reading its icon.
#define GAP                                                                                                  \
    { nullptr, nullptr, nullptr, nullptr, MainIcon::Help }

// Table order is the left to right order on the bar.
const ButtonRow kButtons[] = {
    B(btnFilter, "Change filter", Filters1, Filter),
    B(btnAddClass, "Edit class enrollment", AddClasses1, Enrollment),
    B(btnFind, "Find student", FindStudent1, Find),
    B(btnFindNext, "Find next student", FindNext1, FindNext),
    B(btnAutoSchedule, "Auto Schedule", AutoSchedule1, AutoSchedule),
    GAP,
    B(tbtRefresh, "Refresh schedule", RefreshSchedule1, Refresh),
    GAP,
    B(btnReport, "Schedule reports", Reports1, Report),
    B(btnData, "View data manager", DataManager1, Data),
    B(btnConfig, "View configuration options", Options1, Options),
    GAP,
    B(tbnHelp, "Help", Index1, Help),
};

#undef B
#undef GAP

} // namespace

// The command actions must exist before this runs, because their pointers are read here and kept
// in the connections and in m_buttonCommand.
void TfrmMain::buildToolBar() {
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setFixedHeight(49);
    auto* layout = new QHBoxLayout(Panel2);
    layout->setContentsMargins(3, 3, 3, 3);

    ToolBar1 = new QToolBar(Panel2);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { border: 0; spacing: 0; background: transparent; }"));
    layout->addWidget(ToolBar1);

    for (const ButtonRow& row : kButtons) {
        if (!row.member) {
            auto* gap = new QWidget(ToolBar1);
            gap->setFixedWidth(8);
            ToolBar1->addWidget(gap);
            continue;
        }
        QAction* button = new QAction(qv::mainIcon(row.icon), QString(), this);
        button->setObjectName(QString::fromLatin1(row.name));
        button->setToolTip(QString::fromUtf8(row.hint));
        ToolBar1->addAction(button);
        // The tool button exists only once addAction has run, so its name and fixed size come
        // after that call.
        QWidget* widget = ToolBar1->widgetForAction(button);
        widget->setObjectName(QString::fromLatin1(row.name));
        widget->setFixedSize(44, 40);
        this->*row.member = button;
        QAction* command = this->*row.command;
        // Remembers which command stands behind the button, since the button is a separate action
        // and does not follow its command's state by itself.
        m_buttonCommand.insert(button, command);
        connect(button, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
}
