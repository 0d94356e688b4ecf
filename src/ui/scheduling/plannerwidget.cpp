/*
 * Shows a timetable as a scrolled grid of blocks and turns mouse and keyboard input into
 * selection, menu requests, moves and stretches. Changes to the model or style mark the layout as
 * dirty, and layout() rebuilds it at the next use, so painting and hit tests work from the same
 * geometry. Mouse positions arrive in viewport coordinates and are shifted by the scroll offset
 * before the layout is asked. A drag writes every step straight into the model and keeps the
 * original block aside; the release records the change and emits it, and a receiver that refuses
 * it calls revertLastChange.
 */
#include "ui/scheduling/plannerwidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>

using qv::PlannerChange;
using qv::PlannerItem;
using qv::PlannerModel;

// Mouse tracking is needed for the resize cursor, since it delivers moves without a pressed
// button. The viewport does not fill its own background because paintEvent does so.
TPlannerWidget::TPlannerWidget(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    qv::PlannerStyle style;
    style.font = font();
    m_renderer.setStyle(style);
}

void TPlannerWidget::setModel(qv::PlannerModel model) {
    // The drag is cancelled while its index still refers to the old blocks; afterwards it could
    // put the old times on an unrelated block.
    cancelDrag();
    m_model = std::move(model);
    modelReplaced();
}

void TPlannerWidget::setDays(const QList<qv::PlannerDay>& days) {
    cancelDrag();
    m_model.setDays(days);
    relayout();
}

void TPlannerWidget::setRowTimes(const QList<QTime>& times) {
    cancelDrag();
    m_model.setRowTimes(times);
    relayout();
}

void TPlannerWidget::clearItems() {
    cancelDrag();
    m_model.clearItems();
    modelReplaced();
}

int TPlannerWidget::addItem(const qv::PlannerItem& item) {
    // The order does no harm: relayout only marks the layout as dirty and requests a repaint, and
    // the scroll ranges depend on days and rows, not on blocks. The layout is built at its next
    // use, when the new block is in the model.
    relayout();
    return m_model.addItem(item);
}

// The selection and the last change are held by index and mean nothing for new blocks, so both are
// dropped. The selection is cleared directly, without itemSelected being emitted.
void TPlannerWidget::modelReplaced() {
    m_selected = -1;
    m_lastChange.reset();
    m_renderer.invalidateTextCache();
    relayout();
}

void TPlannerWidget::relayout() {
    m_layoutDirty = true;
    updateScrollBars();
    viewport()->update();
}

bool TPlannerWidget::setItemPosition(int index, int day, const QTime& begin, const QTime& end) {
    if (!m_model.isValidIndex(index)) return false;
    PlannerItem& item = m_model.item(index);
    item.day = day;
    item.begin = begin;
    item.end = end;
    relayout();
    return true;
}

// Puts back the block of the last finished drag, once: the record is cleared first, so a second
// call returns false. The key is compared because the index may meanwhile belong to another block.
bool TPlannerWidget::revertLastChange() {
    if (!m_lastChange) return false;
    const PlannerChange c = *m_lastChange;
    m_lastChange.reset();
    if (!m_model.isValidIndex(c.index) || m_model.item(c.index).key != c.key) return false;
    return setItemPosition(c.index, c.oldDay, c.oldBegin, c.oldEnd);
}

QString TPlannerWidget::selectedKey() const {
    return m_model.isValidIndex(m_selected) ? m_model.item(m_selected).key : QString();
}

// Any invalid index means "nothing selected" and becomes -1. Choosing the current block again
// emits nothing, and m_selected is set before the signal so that receivers see the new state.
void TPlannerWidget::setSelectedItem(int index) {
    if (!m_model.isValidIndex(index)) index = -1;
    if (index == m_selected) return;
    m_selected = index;
    viewport()->update();
    emit itemSelected(index);
}

void TPlannerWidget::setMinColWidth(int width) {
    m_minColWidth = std::max(1, width);
    relayout();
}

void TPlannerWidget::setMinRowHeight(int height) {
    m_minRowHeight = std::max(1, height);
    relayout();
}

void TPlannerWidget::setReadOnly(bool readOnly) {
    // A drag under way is undone first, as isMovable is consulted at the press and not during the
    // drag.
    if (readOnly) cancelDrag();
    m_readOnly = readOnly;
}

void TPlannerWidget::setTimeFormat(const QString& format) {
    qv::PlannerStyle style = m_renderer.style();
    style.timeFormat = format;
    setPlannerStyle(style);
}

void TPlannerWidget::setPlannerStyle(const qv::PlannerStyle& style) {
    m_renderer.setStyle(style);
    relayout();
}

// --- geometry ---

QSize TPlannerWidget::contentSize() const {
    const QSize vp = viewport()->size();
    const int side = int(std::ceil(m_renderer.sidebarWidth(viewport())));
    const int head = int(std::ceil(m_renderer.headerHeight(viewport())));
    const int w = side + m_model.dayCount() * m_minColWidth;
    const int h = head + m_model.rowCount() * m_minRowHeight;
    return QSize(std::max(vp.width(), w), std::max(vp.height(), h));
}

void TPlannerWidget::updateScrollBars() {
    const QSize content = contentSize();
    const QSize vp = viewport()->size();
    const int side = int(std::ceil(m_renderer.sidebarWidth(viewport())));
    const int head = int(std::ceil(m_renderer.headerHeight(viewport())));
    // The range is what does not fit, for instance 1050 - 800 = 250, and 0 when everything fits. A
    // page step leaves out the sidebar or header, which cover part of the viewport, so no column
    // or row is skipped when paging.
    horizontalScrollBar()->setRange(0, content.width() - vp.width());
    horizontalScrollBar()->setPageStep(std::max(1, vp.width() - side));
    horizontalScrollBar()->setSingleStep(std::max(1, m_minColWidth / 2));
    verticalScrollBar()->setRange(0, content.height() - vp.height());
    verticalScrollBar()->setPageStep(std::max(1, vp.height() - head));
    verticalScrollBar()->setSingleStep(m_minRowHeight);
}

// Builds the layout on demand and keeps it until it is marked dirty or the content size differs.
// The size test is what catches a resized viewport, since resizeEvent does not set the flag. The
// returned reference is to the member itself, so its contents change with the next rebuild.
const qv::PlannerLayout& TPlannerWidget::layout() const {
    const QSize size = contentSize();
    if (m_layoutDirty || size != m_layoutSize) {
        m_layout = m_renderer.layout(m_model, QRectF(QPointF(0, 0), QSizeF(size)), viewport());
        m_layoutSize = size;
        m_layoutDirty = false;
    }
    return m_layout;
}

QPoint TPlannerWidget::scrollOffset() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPoint TPlannerWidget::toContent(const QPoint& viewportPos) const {
    return viewportPos + scrollOffset();
}

QRect TPlannerWidget::itemRect(int index) const {
    if (!m_model.isValidIndex(index) || !layout().isShown(index)) return QRect();
    return layout().itemRect(index).toRect().translated(-scrollOffset());
}

QRect TPlannerWidget::cellRect(int day, int row) const {
    const qv::PlannerLayout& l = layout();
    if (day < 0 || day >= m_model.dayCount() || row < 0 || row >= m_model.rowCount()) return QRect();
    // The right and bottom edges are the starts of the next day and row, so the last cell asks the
    // layout for dayLeft(dayCount) and rowTop(rowCount).
    const QRectF r(QPointF(l.dayLeft(day), l.rowTop(row)), QPointF(l.dayLeft(day + 1), l.rowTop(row + 1)));
    return r.toRect().translated(-scrollOffset());
}

bool TPlannerWidget::inBody(const QPoint& viewportPos) const {
    // The header and the sidebar lie over the scrolled body.
    const qv::PlannerLayout& l = layout();
    // The first two tests use viewport coordinates and the last one content coordinates. With a
    // sidebar of 50 and a scroll of 200, x = 30 maps to 230 in the content, which may lie in the
    // body, yet the user sees the sidebar there.
    return viewportPos.x() >= l.sidebar().width() && viewportPos.y() >= l.headerStrip().height() &&
           l.body().contains(toContent(viewportPos));
}

int TPlannerWidget::itemAt(const QPoint& viewportPos) const {
    return inBody(viewportPos) ? layout().itemAt(toContent(viewportPos)) : -1;
}

int TPlannerWidget::overflowAt(const QPoint& viewportPos) const {
    return inBody(viewportPos) ? layout().overflowAt(toContent(viewportPos)) : -1;
}

QRect TPlannerWidget::overflowRect(int overflow) const {
    const auto& all = layout().overflows();
    if (overflow < 0 || overflow >= int(all.size())) return QRect();
    return all[size_t(overflow)].rect.toRect().translated(-scrollOffset());
}

QList<int> TPlannerWidget::overflowItems(int overflow) const {
    const auto& all = layout().overflows();
    if (overflow < 0 || overflow >= int(all.size())) return {};
    const std::vector<int>& items = all[size_t(overflow)].items;
    return QList<int>(items.begin(), items.end());
}

// "09:00-10:00 Algebra I": a block's times and the first line of its text.
QString TPlannerWidget::itemSummary(int index) const {
    // The index is not checked here, so callers must pass a valid one. An empty text falls back to
    // the key, and an empty time format to hh:mm.
    const PlannerItem& it = m_model.item(index);
    QString text = it.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QString first = text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString format = timeFormat().isEmpty() ? QStringLiteral("hh:mm") : timeFormat();
    return it.begin.toString(format) + QStringLiteral("-") + it.end.toString(format) + QLatin1Char(' ') +
           (first.isEmpty() ? it.key : first);
}

void TPlannerWidget::openOverflowList(int overflow, const QPoint& globalPos) {
    const QList<int> items = overflowItems(overflow);
    if (items.isEmpty()) return;
    if (m_overflowList) m_overflowList->deleteLater();
    m_overflowList = new QMenu(this);
    m_overflowList->setObjectName(QStringLiteral("OverflowList"));
    m_overflowList->setAttribute(Qt::WA_DeleteOnClose);
    for (int index : items) {
        QAction* a = m_overflowList->addAction(itemSummary(index));
        // Key and day are copied because the action fires later, when this block may no longer
        // exist.
        const QString key = m_model.item(index).key;
        const int day = m_model.item(index).day;
        connect(a, &QAction::triggered, this, [this, index, key, day] {
            // The blocks may have been replaced meanwhile; the key tells.
            if (!m_model.isValidIndex(index) || m_model.item(index).key != key) return;
            setSelectedItem(index);
            // The row is -1 because the choice was made in a list and not at a place in the grid.
            emit itemRightClicked(index, key, day, -1, QCursor::pos());
        });
    }
    m_overflowList->popup(globalPos);
}

int TPlannerWidget::dayAt(const QPoint& viewportPos) const {
    return inBody(viewportPos) ? layout().dayAt(toContent(viewportPos).x()) : -1;
}

int TPlannerWidget::rowAt(const QPoint& viewportPos) const {
    return inBody(viewportPos) ? layout().rowAt(toContent(viewportPos).y()) : -1;
}

// --- painting ---

void TPlannerWidget::paintEvent(QPaintEvent* event) {
    const qv::PlannerLayout& l = layout();
    QPainter p(viewport());
    const QRect exposed = event->rect();
    const QPoint off = scrollOffset();
    const QSize vp = viewport()->size();
    const int side = int(l.sidebar().width());
    const int head = int(l.headerStrip().height());
    p.fillRect(exposed, m_renderer.style().background);

    // Each part scrolls only along its own axis.
    auto part = [&](int which, const QRect& area, const QPoint& shift) {
        const QRect clip = area.intersected(exposed);
        if (clip.isEmpty()) return;
        p.save();
        p.setClipRect(clip);
        p.translate(-shift);
        m_renderer.paint(p, m_model, l, which, QRectF(clip.translated(shift)), m_selected);
        p.restore();
    };
    part(qv::PlannerRenderer::Body, QRect(side, head, vp.width() - side, vp.height() - head), off);
    part(qv::PlannerRenderer::Header, QRect(side, 0, vp.width() - side, head), QPoint(off.x(), 0));
    part(qv::PlannerRenderer::Sidebar, QRect(0, head, side, vp.height() - head), QPoint(0, off.y()));
    part(qv::PlannerRenderer::Corner, QRect(0, 0, side, head), QPoint());
}

void TPlannerWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Only the scroll ranges need care here; layout() notices the new size by itself.
    updateScrollBars();
}

void TPlannerWidget::scrollContentsBy(int, int) {
    // Everything is repainted because the parts move differently: on a vertical scroll the body
    // and sidebar move while the header stays.
    viewport()->update();
}

void TPlannerWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        qv::PlannerStyle style = m_renderer.style();
        style.font = font();
        setPlannerStyle(style);
    }
    QAbstractScrollArea::changeEvent(event);
}

bool TPlannerWidget::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Overflow markers are asked first and list the blocks they stand for; a block's own text
        // is the second choice.
        if (const int over = overflowAt(help->pos()); over >= 0) {
            QStringList lines;
            for (int index : overflowItems(over))
                lines << itemSummary(index).toHtmlEscaped();
            const QString html = QStringLiteral("<p style='white-space:pre'>") +
                                 lines.join(QLatin1String("<br>")) + QStringLiteral("</p>");
            QToolTip::showText(help->globalPos(), html, viewport(), overflowRect(over));
            return true;
        }
        const int index = itemAt(help->pos());
        if (index >= 0 && !m_model.item(index).text.trimmed().isEmpty()) {
            // Plain text: class texts may hold "<" and must not be read as markup.
            QString text = m_model.item(index).text;
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            const QString html = QStringLiteral("<p style='white-space:pre'>") +
                                 text.trimmed().toHtmlEscaped().replace('\n', QLatin1String("<br>")) +
                                 QStringLiteral("</p>");
            QToolTip::showText(help->globalPos(), html, viewport(), itemRect(index));
        } else {
            // A tip left over from another block would be wrong here, so it is hidden. The event
            // still counts as handled, and the base class does not see it.
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// --- mouse and keys ---

bool TPlannerWidget::isMovable(int index) const {
    if (m_readOnly || !m_model.isValidIndex(index)) return false;
    const PlannerItem& item = m_model.item(index);
    return !item.fixedPosition && !item.background;
}

TPlannerWidget::DragMode TPlannerWidget::dragModeAt(int index, const QPoint& viewportPos) const {
    if (!isMovable(index)) return DragMode::None;
    const QRect r = itemRect(index);
    // The grips at both ends take a quarter of the height, at most 4 pixels: a block 40 high gets
    // 4, one 12 high gets 3. Below 4 pixels the grip is 0 and the block can just be moved. The
    // strict and the loose comparison that follow give both ends equally many pixels, offsets 0 to
    // 3 and 36 to 39 for a height of 40.
    const int handle = std::min(4, r.height() / 4);
    if (viewportPos.y() - r.top() < handle) return DragMode::Top;
    if (r.top() + r.height() - viewportPos.y() <= handle) return DragMode::Bottom;
    return DragMode::Move;
}

void TPlannerWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int index = itemAt(pos);
    if (const int over = overflowAt(pos);
        over >= 0 && index < 0 && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        cancelDrag();
        openOverflowList(over, event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        cancelDrag();
        // The block is selected before the signal goes out, so a menu opened by the receiver finds
        // it selected. A click on an empty place leaves the selection alone and reports index -1
        // with an empty key.
        if (index >= 0) setSelectedItem(index);
        const QString key = index >= 0 ? m_model.item(index).key : QString();
        emit itemRightClicked(index, key, dayAt(pos), rowAt(pos), event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    setSelectedItem(index);
    m_drag = Drag();
    // setSelectedItem emits a signal, and without this test a drag could start on a block that is
    // no longer the one pressed.
    if (m_selected != index) return; // the selection handler replaced the blocks
    m_drag.mode = dragModeAt(index, pos);
    if (m_drag.mode != DragMode::None) {
        m_drag.index = index;
        // The press is kept in content coordinates, so scrolling during the drag counts as
        // movement too.
        m_drag.pressContent = toContent(pos);
        m_drag.original = m_model.item(index);
    }
    event->accept();
}

void TPlannerWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_drag.mode == DragMode::None) {
        const DragMode hover = dragModeAt(itemAt(pos), pos);
        viewport()->setCursor(hover == DragMode::Top || hover == DragMode::Bottom ? Qt::SizeVerCursor
                                                                                  : Qt::ArrowCursor);
        return;
    }
    // Small movements do not start a drag, so a slightly shaky click moves nothing; 3 pixels
    // across and 4 down count as 7. Once active the drag stays so, even when the mouse returns to
    // its start.
    if (!m_drag.active &&
        (toContent(pos) - m_drag.pressContent).manhattanLength() < QApplication::startDragDistance())
        return;
    m_drag.active = true;
    if (m_drag.mode == DragMode::Move) viewport()->setCursor(Qt::SizeAllCursor);
    dragTo(pos);
}

void TPlannerWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_drag.mode != DragMode::None) {
        // The release position is applied once more, as it may differ from that of the last move
        // event.
        if (m_drag.active) dragTo(event->position().toPoint());
        finishDrag();
        viewport()->setCursor(Qt::ArrowCursor);
    }
    event->accept();
}

void TPlannerWidget::keyPressEvent(QKeyEvent* event) {
    // Escape is swallowed just while a block is held; otherwise it is reported like other keys.
    if (event->key() == Qt::Key_Escape && m_drag.mode != DragMode::None) {
        cancelDrag();
        event->accept();
        return;
    }
    emit keyPressed(event->key(), event->modifiers(), m_selected, selectedKey());
    QAbstractScrollArea::keyPressEvent(event);
}

void TPlannerWidget::contextMenuEvent(QContextMenuEvent* event) {
    // Mouse right clicks are reported on the press; this is the keyboard's way.
    if (event->reason() == QContextMenuEvent::Keyboard && m_selected >= 0) {
        const QRect r = itemRect(m_selected);
        // A selected block that the layout does not show has no rectangle, so the menu position
        // falls back to the viewport's corner.
        const QPoint at = r.isEmpty() ? QPoint(0, 0) : r.center();
        emit itemRightClicked(m_selected, selectedKey(), dayAt(at), rowAt(at), viewport()->mapToGlobal(at));
    }
    event->accept();
}

// --- dragging ---

int TPlannerWidget::shiftedEdge(int msecs, int rows) const {
    // The whole part of the position is the row and the fraction the place within it. With rows
    // 09:00-10:00 and 10:00-10:30, an edge at 09:30 is at 0.5; moved by one row it is at 1.5,
    // which is 10:15.
    const double pos = m_model.rowPosition(msecs);
    const int r = int(std::floor(pos));
    const double frac = pos - r;
    // An edge exactly on a row boundary takes the new boundary's time as it is, with no rounding.
    if (frac == 0) return m_model.boundaryMsecs(r + rows);
    // An edge inside a row keeps its place within the row it lands in.
    const int ms = m_model.msecsAt(r + rows + frac);
    // Rounds to whole seconds, half upwards: 36900499 ms becomes 36900000 and 36900500 ms becomes
    // 36901000.
    return (ms + 500) / 1000 * 1000;
}

void TPlannerWidget::dragTo(const QPoint& viewportPos) {
    // Follow the mouse when it leaves the visible part.
    const QSize vp = viewport()->size();
    if (viewportPos.y() > vp.height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + viewportPos.y() - vp.height());
    if (viewportPos.y() < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + viewportPos.y());
    if (viewportPos.x() > vp.width())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + viewportPos.x() - vp.width());
    if (viewportPos.x() < 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + viewportPos.x());

    const qv::PlannerLayout& l = layout();
    const PlannerItem& o = m_drag.original;
    const int rows = m_model.rowCount();
    // Guards the division by the row height below and a block that has vanished during the drag.
    if (rows == 0 || l.rowHeight() <= 0 || !m_model.isValidIndex(m_drag.index)) return;
    // Taken after the scrolling above, so the distance includes it. The shift is always measured
    // from the original block and not from the last step, so rounding does not add up.
    const QPoint c = toContent(viewportPos);
    const double dy = (c.y() - m_drag.pressContent.y()) / l.rowHeight();
    const int b = PlannerModel::toMsecs(o.begin, false);
    const int e = PlannerModel::toMsecs(o.end, true);
    const double pb = m_model.rowPosition(b);
    const double pe = m_model.rowPosition(e);
    int day = o.day;
    QTime begin = o.begin, end = o.end;

    switch (m_drag.mode) {
    case DragMode::Move: {
        // Keeps the mouse inside the body, one pixel short of its right edge, so a pointer beyond
        // the grid picks the first or last day.
        const int x = std::clamp(c.x(), int(l.body().left()), int(l.body().right()) - 1);
        day = std::max(0, l.dayAt(x));
        // A block reaching outside the rows can change its day but not its time.
        int d = 0;
        // Limits the shift to whole rows that keep both ends on the grid. With 8 rows and a block
        // from 2.5 to 3.5, it may go from -2 to +4.
        if (m_model.inRange(b) && m_model.inRange(e) && e > b)
            d = std::clamp(int(std::lround(dy)), -int(std::floor(pb)), int(std::floor(rows - pe)));
        // The block keeps its length: rows of other lengths (a short break) must not stretch
        // or shrink the class. A move that would push its end past the last row goes less far.
        int shifted = d != 0 ? shiftedEdge(b, d) : b;
        // Each pass takes the shift one row closer to 0, so the loop ends. Take rows 09:00-10:00,
        // 10:00-11:00 and 11:00-11:30 and a block 09:00-10:00: two rows down would end at 12:00,
        // past the last row, so it goes one row down to 10:00-11:00.
        while (d != 0 && !m_model.inRange(shifted + (e - b))) {
            d += d > 0 ? -1 : 1;
            shifted = d != 0 ? shiftedEdge(b, d) : b;
        }
        if (d != 0) {
            begin = PlannerModel::fromMsecs(shifted);
            end = PlannerModel::fromMsecs(shifted + (e - b));
        }
        break;
    }
    case DragMode::Bottom: {
        // The end snaps to a row boundary and stays at least one boundary after the row position
        // of the begin. For a begin at 2.5 the lowest edge is 3; an end at 4 pulled by 1.4 rows
        // rounds to 5.
        const int edge = std::clamp(int(std::lround(pe + dy)), int(std::floor(pb)) + 1, rows);
        if (m_model.boundaryMsecs(edge) != e) end = PlannerModel::fromMsecs(m_model.boundaryMsecs(edge));
        break;
    }
    case DragMode::Top: {
        // The mirror image for the begin: it stops at the last boundary before the end. With an
        // end at 3.5, a begin at 1 pulled down by 3 rows stops at 3 instead of 4.
        const int edge = std::clamp(int(std::lround(pb + dy)), 0, std::max(0, int(std::ceil(pe)) - 1));
        if (m_model.boundaryMsecs(edge) != b) begin = PlannerModel::fromMsecs(m_model.boundaryMsecs(edge));
        break;
    }
    case DragMode::None:
        return;
    }
    PlannerItem& item = m_model.item(m_drag.index);
    // Many mouse moves stay within the same row and day; these skip the new layout.
    if (item.day != day || item.begin != begin || item.end != end)
        setItemPosition(m_drag.index, day, begin, end);
}

// Describes a change by comparing the block's former state with what the model holds now, so it
// must be called after the last step was written. Old and new rows both come from the current row
// times.
PlannerChange TPlannerWidget::changeFor(int index, const PlannerItem& before) const {
    const PlannerItem& now = m_model.item(index);
    PlannerChange c;
    c.index = index;
    c.key = now.key;
    c.oldDay = before.day;
    c.oldBegin = before.begin;
    c.oldEnd = before.end;
    c.oldBeginRow = m_model.beginRow(before.begin);
    c.oldEndRow = m_model.endRow(before.begin, before.end);
    c.newDay = now.day;
    c.newBegin = now.begin;
    c.newEnd = now.end;
    c.newBeginRow = m_model.beginRow(now.begin);
    c.newEndRow = m_model.endRow(now.begin, now.end);
    return c;
}

void TPlannerWidget::finishDrag() {
    const Drag drag = m_drag;
    // The drag is ended before any signal goes out. A receiver that calls setModel runs
    // cancelDrag, which would otherwise still find an active drag and write the old position back.
    m_drag = Drag();
    if (!drag.active || !m_model.isValidIndex(drag.index)) return;
    const PlannerItem& now = m_model.item(drag.index);
    // A block dropped where it started is no change: nothing is emitted and the previous last
    // change stays in place.
    if (now.day == drag.original.day && now.begin == drag.original.begin && now.end == drag.original.end)
        return;
    // Stored before the signal, because a receiver may refuse the change with revertLastChange
    // from within its slot.
    m_lastChange = changeFor(drag.index, drag.original);
    // The receiver may replace the whole model, so nothing of the drag is used after this.
    const PlannerChange change = *m_lastChange;
    if (drag.mode == DragMode::Move)
        emit itemMoved(change);
    else
        emit itemResized(change);
}

// Only an active drag has touched the model, so only then is the original position written back; a
// mere press is just forgotten. No signal tells of the cancelled move, and calling this with no
// drag under way only resets the cursor.
void TPlannerWidget::cancelDrag() {
    if (m_drag.mode != DragMode::None && m_drag.active && m_model.isValidIndex(m_drag.index)) {
        const PlannerItem& o = m_drag.original;
        setItemPosition(m_drag.index, o.day, o.begin, o.end);
    }
    m_drag = Drag();
    viewport()->unsetCursor();
}
