#pragma once

#include "core/scheduling/plannerlayout.h"
#include "core/scheduling/plannermodel.h"
#include "core/scheduling/plannerrenderer.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QPointer>
#include <optional>

// The weekly timetable: day columns, time rows and class blocks, painted by qv::PlannerRenderer.
// The day captions stay on top and the time captions on the left while the body scrolls; the
// body scrolls sideways when the columns would be narrower than MinColWidth and down when the
// rows would be lower than MinRowHeight, otherwise columns and rows share the space.
//
// A left click selects a block; dragging it moves it to another row or day, dragging its top or
// bottom edge stretches it, both snapping to the row times. The widget shows the block at its
// new place and reports the change; the receiver may put it back with revertLastChange() (or
// setItemPosition), or rebuild the whole model. Fixed and break blocks, and all blocks in
// read-only mode, do not move.
//
// Where more blocks overlap than fit side by side, a "+N more" block stands for the rest: its
// tooltip lists them, and a click opens the list, from which a class is chosen as if its block
// had been right-clicked.
class TPlannerWidget : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(int MinColWidth READ minColWidth WRITE setMinColWidth)
    Q_PROPERTY(int MinRowHeight READ minRowHeight WRITE setMinRowHeight)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QString TimeFormat READ timeFormat WRITE setTimeFormat)

public:
    explicit TPlannerWidget(QWidget* parent = nullptr);

    const qv::PlannerModel& model() const { return m_model; }
    // Replacing the model or its blocks clears the selection and the last change.
    void setModel(qv::PlannerModel model);
    void setDays(const QList<qv::PlannerDay>& days);
    void setRowTimes(const QList<QTime>& times);
    void clearItems();
    int addItem(const qv::PlannerItem& item);
    // Moves one block in place without rebuilding anything; false for an unknown index.
    bool setItemPosition(int index, int day, const QTime& begin, const QTime& end);
    // Puts the block of the last reported move or stretch back at its old place; false when
    // there is nothing to put back (none reported, or the blocks were replaced since).
    bool revertLastChange();
    const std::optional<qv::PlannerChange>& lastChange() const { return m_lastChange; }

    int selectedItem() const { return m_selected; }
    QString selectedKey() const;
    void setSelectedItem(int index);

    int minColWidth() const { return m_minColWidth; }
    void setMinColWidth(int width);
    int minRowHeight() const { return m_minRowHeight; }
    void setMinRowHeight(int height);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // QTime::toString format of the time captions, e.g. "hh:mm" or "h:mm AP".
    QString timeFormat() const { return m_renderer.style().timeFormat; }
    void setTimeFormat(const QString& format);
    // The look shared with printing and exports (its font follows the widget's font).
    const qv::PlannerStyle& plannerStyle() const { return m_renderer.style(); }
    void setPlannerStyle(const qv::PlannerStyle& style);

    // Geometry in viewport coordinates (an empty rectangle for a block not shown).
    QRect itemRect(int index) const;
    QRect cellRect(int day, int row) const;
    int itemAt(const QPoint& viewportPos) const;
    // The "+N more" block under a point (an index into the layout's overflows), or -1.
    int overflowAt(const QPoint& viewportPos) const;
    QRect overflowRect(int overflow) const;
    // The blocks an overflow stands for, in its order.
    QList<int> overflowItems(int overflow) const;
    // Opens the list of an overflow's blocks at a place on the screen (a click does this).
    void openOverflowList(int overflow, const QPoint& globalPos);
    // The list last opened (null before), for tests and keyboard users.
    QMenu* overflowList() const { return m_overflowList; }
    int dayAt(const QPoint& viewportPos) const;
    int rowAt(const QPoint& viewportPos) const;

signals:
    void itemSelected(int index);
    // A right click: on a block (index >= 0) or on an empty place (index -1). Day and row are
    // the cell under the mouse, -1 outside the body. Shift+F10 or the menu key send it for
    // the selected block.
    void itemRightClicked(int index, const QString& key, int day, int row, const QPoint& globalPos);
    void itemMoved(const qv::PlannerChange& change);
    void itemResized(const qv::PlannerChange& change);
    // A key pressed while the timetable has the focus, with the selected block (or -1).
    void keyPressed(int key, Qt::KeyboardModifiers modifiers, int index, const QString& itemKey);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class DragMode { None, Move, Top, Bottom };
    struct Drag {
        DragMode mode = DragMode::None;
        int index = -1;
        QPoint pressContent;
        qv::PlannerItem original;
        bool active = false;
    };

    void modelReplaced();
    void relayout();
    const qv::PlannerLayout& layout() const;
    void updateScrollBars();
    QSize contentSize() const;
    QPoint scrollOffset() const;
    QPoint toContent(const QPoint& viewportPos) const;
    bool inBody(const QPoint& viewportPos) const;
    bool isMovable(int index) const;
    DragMode dragModeAt(int index, const QPoint& viewportPos) const;
    void dragTo(const QPoint& viewportPos);
    void finishDrag();
    void cancelDrag();
    qv::PlannerChange changeFor(int index, const qv::PlannerItem& before) const;
    QString itemSummary(int index) const;
    int shiftedEdge(int msecs, int rows) const;

    qv::PlannerModel m_model;
    qv::PlannerRenderer m_renderer;
    mutable qv::PlannerLayout m_layout;
    mutable bool m_layoutDirty = true;
    mutable QSize m_layoutSize;
    int m_minColWidth = 40;
    int m_minRowHeight = 20;
    bool m_readOnly = false;
    int m_selected = -1;
    Drag m_drag;
    std::optional<qv::PlannerChange> m_lastChange;
    QPointer<QMenu> m_overflowList;
};
