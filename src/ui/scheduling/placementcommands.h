#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class TPlannerWidget;

namespace qv {
struct PlannerChange;
class TDM;
class TSchedule;
} // namespace qv

// The timetable as a working surface: the block pop-up menu and its commands, and dragging or
// stretching a block. The commands act on the block last right-clicked (the selected block) in
// the light of the schedule filter: with a room filter a class can be put into that room, with
// an instructor filter given to that instructor, with a student filter added to or dropped from
// that student's enrollment. Every change ends with a rebuild of the timetable; a refused drag
// puts the block back without one.
class TPlacementCommands : public QObject {
    Q_OBJECT
public:
    // The five commands of the pop-up menu, in menu order.
    struct Commands {
        QAction* Deleteclass1 = nullptr;
        QAction* Addclass1 = nullptr;
        QAction* Editclass1 = nullptr;
        QAction* Assigntoroom1 = nullptr;
        QAction* Assigntoinstructor1 = nullptr;
    };

    TPlacementCommands(TPlannerWidget* planner, const Commands& commands, QObject* parent = nullptr);

    // What the commands need from the window; unset hooks are skipped.
    std::function<void()> rebuild; // rebuilds the timetable
    std::function<bool()> showAllClasses;
    // Sets the extra condition of a command (the window's own enabling also applies).
    std::function<void(QAction* command, bool allowed)> setAllowed;
    // Opens the class in the data manager (modal); empty: "&Edit class" has nothing to open.
    std::function<void(const QString& classKey)> editClass;

    // The timetable's events.
    void Planner1ItemRightClick(int index);
    void PopupMenu1Popup();
    void Planner1ItemMove(const qv::PlannerChange& change);
    void Planner1ItemSize(const qv::PlannerChange& change);

    // The pop-up menu's commands.
    void Deleteclass1Click();
    void Addclass1Click();
    void Editclass1Click();
    void Assigntoroom1Click();
    void Assigntoinstructor1Click();

    // The key of the selected block; empty while none has been right-clicked, or when its class
    // no longer shows on the timetable.
    QString selectedKey() const;

private:
    bool requireSelection(QString& key) const;
    bool selectedIsHighlighted() const;
    // `moved`: a drag (the class keeps its length) rather than a stretch.
    void checkMove(const qv::PlannerChange& change, bool moved);
    void refuseMove(const QString& text);
    void runRebuild();
    qv::TDM* database() const;
    qv::TSchedule& filter() const;

    TPlannerWidget* m_planner;
    Commands m_commands;
    QString m_selectedKey;
};
