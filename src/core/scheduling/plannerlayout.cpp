/*
 * Works out the rectangles of a timetable once, in the constructor, and answers questions about
 * them afterwards. The column width and row height must be known before placeItems runs, which
 * rounds each block's vertical extent, groups the blocks of a day into clusters and lanes, and
 * moves lanes that would get too narrow into overflows. Hit tests and the painting code read the
 * stored results. No reference to the model is kept, so a changed model needs a new layout.
 */
#include "core/scheduling/plannerlayout.h"

#include <algorithm>
#include <cmath>

namespace qv {

PlannerLayout::PlannerLayout(const PlannerModel& model, const QRectF& area, qreal sidebarWidth,
                             qreal headerHeight, qreal minLaneWidth)
    : m_area(area), m_minLaneWidth(std::max<qreal>(0, minLaneWidth)), m_days(model.dayCount()),
      m_rows(model.rowCount()) {
    // The inner max keeps the upper bound from falling below 0, the lower one, when the area has a
    // negative size; std::clamp does not allow that.
    sidebarWidth = std::clamp(sidebarWidth, 0.0, std::max(0.0, area.width()));
    headerHeight = std::clamp(headerHeight, 0.0, std::max(0.0, area.height()));
    m_body = QRectF(area.left() + sidebarWidth, area.top() + headerHeight, area.width() - sidebarWidth,
                    area.height() - headerHeight);
    m_colWidth = m_days > 0 ? m_body.width() / m_days : 0;
    m_rowHeight = m_rows > 0 ? m_body.height() / m_rows : 0;
    placeItems(model);
}

QRectF PlannerLayout::headerStrip() const {
    return QRectF(m_body.left(), m_area.top(), m_body.width(), m_body.top() - m_area.top());
}

QRectF PlannerLayout::sidebar() const {
    return QRectF(m_area.left(), m_body.top(), m_body.left() - m_area.left(), m_body.height());
}

QRectF PlannerLayout::corner() const {
    return QRectF(m_area.left(), m_area.top(), m_body.left() - m_area.left(), m_body.top() - m_area.top());
}

// day may equal the day count; the result is then the right edge of the last column, which
// placeItems uses for break blocks.
qreal PlannerLayout::dayLeft(int day) const {
    return m_body.left() + day * m_colWidth;
}

QRectF PlannerLayout::dayHeaderRect(int day) const {
    return QRectF(dayLeft(day), m_area.top(), m_colWidth, m_body.top() - m_area.top());
}

QRectF PlannerLayout::rowSidebarRect(int row) const {
    return QRectF(m_area.left(), rowTop(row), m_body.left() - m_area.left(), m_rowHeight);
}

// The right edge counts as outside. The clamp catches a quotient that rounding lifts up to the day
// count.
int PlannerLayout::dayAt(qreal x) const {
    if (m_days == 0 || x < m_body.left() || x >= m_body.right()) return -1;
    return std::clamp(int((x - m_body.left()) / m_colWidth), 0, m_days - 1);
}

int PlannerLayout::rowAt(qreal y) const {
    if (m_rows == 0 || y < m_body.top() || y >= m_body.bottom()) return -1;
    return std::clamp(int((y - m_body.top()) / m_rowHeight), 0, m_rows - 1);
}

qreal PlannerLayout::rowPositionAt(qreal y) const {
    return m_rowHeight > 0 ? (y - m_body.top()) / m_rowHeight : 0;
}

// Goes backwards through the drawing order, so the block painted last wins. Blocks listed by an
// overflow are not in that order and are not found here; overflowAt covers their place.
int PlannerLayout::itemAt(const QPointF& p) const {
    for (auto it = m_paintOrder.rbegin(); it != m_paintOrder.rend(); ++it)
        if (m_items[size_t(*it)].rect.contains(p)) return *it;
    return -1;
}

int PlannerLayout::overflowAt(const QPointF& p) const {
    for (size_t k = 0; k < m_overflows.size(); ++k)
        if (m_overflows[k].rect.contains(p)) return int(k);
    return -1;
}

int PlannerLayout::overflowOf(int index) const {
    return index >= 0 && index < itemCount() ? m_items[size_t(index)].overflow : -1;
}

void PlannerLayout::placeItems(const PlannerModel& model) {
    const int n = model.itemCount();
    m_items.assign(size_t(n), Item{});
    m_paintOrder.clear();
    m_paintOrder.reserve(size_t(n));
    m_overflows.clear();
    // Without usable columns or rows the items keep their empty rectangles, so that none counts as
    // shown.
    if (m_days == 0 || m_rows == 0 || m_colWidth <= 0 || m_rowHeight <= 0) return;

    // Vertical extent first, in whole device pixels so that neighbouring blocks meet cleanly.
    struct Span {
        int index;
        qreal top, bottom;
    };
    std::vector<std::vector<Span>> perDay(static_cast<size_t>(m_days));
    std::vector<int> backgrounds;
    for (int i = 0; i < n; ++i) {
        const PlannerItem& it = model.item(i);
        // Also guarantees that the day is a valid index into perDay.
        if (!model.isShown(it)) continue;
        const int b = PlannerModel::toMsecs(it.begin, false);
        const int e = PlannerModel::toMsecs(it.end, true);
        qreal top = std::round(rowTop(0) + model.rowPosition(b) * m_rowHeight);
        qreal bottom = std::round(rowTop(0) + model.rowPosition(e) * m_rowHeight);
        // Short and inverted blocks grow downwards: top 100 and bottom 80 become 100 and 104. At
        // the end of the body they grow upwards instead: if it ends at 400, a block from 398 to
        // 400 becomes 396 to 400.
        bottom = std::max(bottom, top + MinItemHeight);
        if (bottom > m_body.bottom()) {
            bottom = std::round(m_body.bottom());
            top = std::min(top, bottom - MinItemHeight);
        }
        if (it.background) {
            m_items[size_t(i)].rect = QRectF(QPointF(std::round(dayLeft(it.day)), top),
                                             QPointF(std::round(dayLeft(it.day + 1)), bottom));
            backgrounds.push_back(i);
        } else {
            perDay[size_t(it.day)].push_back({i, top, bottom});
        }
    }
    m_paintOrder = backgrounds;

    // Lanes: blocks that overlap, directly or through others, share their column's width.
    for (int day = 0; day < m_days; ++day) {
        auto& spans = perDay[size_t(day)];
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
            return a.top != b.top ? a.top < b.top : a.index < b.index;
        });
        // The bottom of the latest block in each lane of the current cluster.
        std::vector<qreal> laneEnds;
        size_t clusterStart = 0;
        // Lower than any top, so the first block always starts a cluster; the closeCluster call
        // this triggers finds nothing to do.
        qreal clusterEnd = -1e300;
        auto closeCluster = [&](size_t end) {
            const int lanes = int(laneEnds.size());
            int shown = lanes;
            // One or two lanes are never cut. With a column of 200, a minimum of 60 and 5 lanes,
            // each lane would get 40, so 3 are shown: lanes 0 and 1 keep their blocks, and those
            // of lanes 2 to 4 go into an overflow in the third place.
            if (m_minLaneWidth > 0 && lanes > 2 && m_colWidth / lanes < m_minLaneWidth)
                shown = std::min(lanes, std::max(2, int(m_colWidth / m_minLaneWidth)));
            Overflow over;
            over.day = day;
            qreal top = 1e300, bottom = -1e300;
            for (size_t k = clusterStart; k < end; ++k) {
                Item& item = m_items[size_t(spans[k].index)];
                item.lanes = shown;
                // The last lane that fits announces the blocks of every lane from it on.
                if (shown < lanes && item.lane >= shown - 1) {
                    item.overflow = int(m_overflows.size());
                    over.items.push_back(spans[k].index);
                    top = std::min(top, spans[k].top);
                    bottom = std::max(bottom, spans[k].bottom);
                }
            }
            if (!over.items.empty()) {
                const qreal w = m_colWidth / shown;
                const qreal left = dayLeft(day) + (shown - 1) * w;
                over.rect = QRectF(QPointF(std::round(left), top), QPointF(std::round(left + w), bottom));
                // The spans are ordered by pixel, and rounding can give different times the same
                // top, so the list is sorted by the times themselves.
                std::stable_sort(over.items.begin(), over.items.end(), [&](int a, int b) {
                    const int ba = PlannerModel::toMsecs(model.item(a).begin, false);
                    const int bb = PlannerModel::toMsecs(model.item(b).begin, false);
                    return ba != bb ? ba < bb : a < b;
                });
                m_overflows.push_back(std::move(over));
            }
            laneEnds.clear();
        };
        for (size_t k = 0; k < spans.size(); ++k) {
            const Span& s = spans[k];
            // A block starts a new cluster when it begins at or below everything before it. Blocks
            // at 0-40, 20-60 and 50-90 form one cluster: the third reuses lane 0, and all three
            // get half the column, although the first and third do not overlap.
            if (s.top >= clusterEnd) {
                closeCluster(k);
                clusterStart = k;
            }
            auto free =
                std::find_if(laneEnds.begin(), laneEnds.end(), [&](qreal end) { return end <= s.top; });
            if (free == laneEnds.end())
                free = laneEnds.insert(laneEnds.end(), s.bottom);
            else
                *free = s.bottom;
            m_items[size_t(s.index)].lane = int(free - laneEnds.begin());
            // An earlier, longer block may reach further down than this one, hence the max.
            clusterEnd = k == clusterStart ? s.bottom : std::max(clusterEnd, s.bottom);
        }
        // The last cluster has no follower to close it, and the widths below need its lane count.
        closeCluster(spans.size());
        for (const Span& s : spans) {
            Item& item = m_items[size_t(s.index)];
            if (item.overflow >= 0) continue; // listed by its overflow, not drawn
            const qreal w = m_colWidth / item.lanes;
            const qreal left = dayLeft(day) + item.lane * w;
            item.rect = QRectF(QPointF(std::round(left), s.top), QPointF(std::round(left + w), s.bottom));
        }
    }
    // Hidden blocks and those in an overflow still have an empty rectangle and stay out.
    for (int i = 0; i < n; ++i)
        if (!model.item(i).background && !m_items[size_t(i)].rect.isEmpty()) m_paintOrder.push_back(i);
}

} // namespace qv
