#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class TPlannerWidget;
class TScheduleView;

namespace qv {
struct PlannerChange;
class TDM;
class TSchedule;
} // namespace qv

// The timetable as a working surface: the block pop-up menu and its commands, and dragging or
// stretching a block. The commands act on the block last right-clicked (the selected block) in
// the light of the schedule filter: with a room filter a class can be put into that room, with
// an instructor filter given to that instructor, with a student filter added to or dropped from
// that student's enrollment. The changes go through the data module, whose change notices bring
// the timetable up to date; a refused drag puts the block back.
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

    // `view` says whether all classes show; it may be null (the filter's classes only).
    TPlacementCommands(TPlannerWidget* planner, const TScheduleView* view, const Commands& commands,
                       QObject* parent = nullptr);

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

signals:
    // The extra condition of a command for the selected block (the window's own enabling also
    // applies).
    void commandAllowed(QAction* command, bool allowed);
    // "&Edit class": the class is to be opened where classes are edited.
    void editClassRequested(const QString& classKey);

private:
    bool requireSelection(QString& key) const;
    bool selectedIsHighlighted() const;
    // `moved`: a drag (the class keeps its length) rather than a stretch.
    void checkMove(const qv::PlannerChange& change, bool moved);
    void refuseMove(const QString& text);
    bool showAllClasses() const;
    qv::TDM* database() const;
    qv::TSchedule& filter() const;

    TPlannerWidget* m_planner;
    QPointer<const TScheduleView> m_view;
    Commands m_commands;
    QString m_selectedKey;
};
