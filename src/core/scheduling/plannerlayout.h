#pragma once

#include "core/scheduling/plannermodel.h"

#include <QPointF>
#include <QRectF>
#include <vector>

namespace qv {

// Where everything of a timetable lies inside an area: the header strip with the day captions,
// the time sidebar on the left, and the body in which the day columns share the width and the
// rows share the height. Blocks that overlap in one day are put side by side in lanes; break
// blocks (background) take the full column width behind them. Pure geometry, no fonts.
class PlannerLayout {
public:
    PlannerLayout() = default;
    // minLaneWidth 0: every block gets a lane however narrow.
    PlannerLayout(const PlannerModel& model, const QRectF& area, qreal sidebarWidth, qreal headerHeight,
                  qreal minLaneWidth = 0);

    const QRectF& area() const { return m_area; }
    const QRectF& body() const { return m_body; }
    QRectF headerStrip() const; // above the body
    QRectF sidebar() const;     // left of the body
    QRectF corner() const;      // above the sidebar

    qreal columnWidth() const { return m_colWidth; }
    qreal rowHeight() const { return m_rowHeight; }
    qreal dayLeft(int day) const;
    qreal rowTop(int boundary) const { return m_body.top() + boundary * m_rowHeight; }
    QRectF dayHeaderRect(int day) const;
    QRectF rowSidebarRect(int row) const;

    // -1 outside the body's columns or rows.
    int dayAt(qreal x) const;
    int rowAt(qreal y) const;
    // Row units (see PlannerModel) at a y coordinate, not clamped.
    qreal rowPositionAt(qreal y) const;

    // The block's rectangle; empty when the block is not shown (day or times outside the view).
    QRectF itemRect(int index) const { return m_items[size_t(index)].rect; }
    bool isShown(int index) const { return !itemRect(index).isEmpty(); }
    int lane(int index) const { return m_items[size_t(index)].lane; }
    int laneCount(int index) const { return m_items[size_t(index)].lanes; }
    int itemCount() const { return int(m_items.size()); }
    // The block under a point: class blocks before break blocks, later ones before earlier; -1.
    int itemAt(const QPointF& p) const;
    // Indices in drawing order: break blocks first, then the others.
    const std::vector<int>& paintOrder() const { return m_paintOrder; }

    // Blocks that did not fit beside the others, in one column, and where they are announced.
    struct Overflow {
        int day = 0;
        QRectF rect;
        std::vector<int> items; // by begin time, then index
    };
    const std::vector<Overflow>& overflows() const { return m_overflows; }
    // The overflow under a point (an index into overflows()), or -1.
    int overflowAt(const QPointF& p) const;
    // The overflow that holds a block, or -1 when the block has a place of its own (or none).
    int overflowOf(int index) const;

    // Smallest height a shown block gets, so that short or inverted ones stay visible.
    static constexpr qreal MinItemHeight = 4;

private:
    struct Item {
        QRectF rect;
        int lane = 0;
        int lanes = 1;
        int overflow = -1;
    };
    void placeItems(const PlannerModel& model);

    QRectF m_area;
    QRectF m_body;
    qreal m_colWidth = 0;
    qreal m_rowHeight = 0;
    qreal m_minLaneWidth = 0;
    int m_days = 0;
    int m_rows = 0;
    std::vector<Item> m_items;
    std::vector<int> m_paintOrder;
    std::vector<Overflow> m_overflows;
};

} // namespace qv
