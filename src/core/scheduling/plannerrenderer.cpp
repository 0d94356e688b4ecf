/*
 * Draws a timetable with a QPainter, on a screen, a printer or an image. Lengths from the style
 * are scaled by the device's resolution; layout turns them into a PlannerLayout, and paint draws
 * the requested parts from it, limited to the exposed area. The layout must come from the same
 * model, because its block indexes are used to look up the model's items. The wrapped text of the
 * blocks is kept in m_textCache between calls, so that repainting does not wrap it again while
 * nothing relevant has changed.
 */
#include "core/scheduling/plannerrenderer.h"

#include "core/common/display.h"
#include "core/config/translate.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// An empty exposed rectangle means no limit: everything is drawn.
bool meets(const QRectF& exposed, const QRectF& r) {
    return exposed.isEmpty() || exposed.intersects(r);
}

// The tentative mark: a small hourglass.
void drawHourglass(QPainter& p, const QRectF& box, const QColor& color) {
    const qreal cx = box.center().x(), cy = box.center().y();
    const qreal l = box.left(), r = box.right(), t = box.top(), b = box.bottom();
    // One closed path that passes through the centre twice, which gives two triangles meeting at
    // their tips.
    QPainterPath outline;
    outline.moveTo(l, t);
    outline.lineTo(r, t);
    outline.lineTo(cx, cy);
    outline.lineTo(r, b);
    outline.lineTo(l, b);
    outline.lineTo(cx, cy);
    outline.closeSubpath();
    QPainterPath sand;
    // In a box of 10 by 10 the sand's tip lies at y 6.75 and its base runs from x 1.5 to 8.5, so
    // it stays inside the lower triangle.
    sand.moveTo(cx, cy + (b - cy) * 0.35);
    sand.lineTo(r - (r - cx) * 0.3, b);
    sand.lineTo(l + (cx - l) * 0.3, b);
    sand.closeSubpath();
    // The callers draw without antialiasing and go on with their own pen, so the state is put back
    // afterwards.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(color, std::max(1.0, box.width() / 10)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.fillPath(sand, color);
    p.restore();
}

// Brings all line ends to \n, so that fitText can split on one character, and drops trailing ones,
// which would otherwise count as empty lines and force eliding.
QString normalizedBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

PlannerRenderer::PlannerRenderer(const PlannerStyle& style) : m_style(style) {}

// The cache has to go, because the comparison in itemLines does not look at the style's font and
// would go on returning lines wrapped for the old one.
void PlannerRenderer::setStyle(const PlannerStyle& style) {
    m_style = style;
    m_textCache.clear();
}

// 96 dpi counts as 1, so a device with 600 dpi gives 6.25. Without a device, or with one that
// reports no resolution, lengths stay as they are.
qreal PlannerRenderer::scaleFor(const QPaintDevice* device) {
    return device && device->logicalDpiY() > 0 ? device->logicalDpiY() / 96.0 : 1.0;
}

// A height set in the style wins. Otherwise the font decides; its metrics are already those of the
// device, so just the 8 of padding are scaled.
qreal PlannerRenderer::headerHeight(const QPaintDevice* device) const {
    if (m_style.headerHeight > 0) return m_style.headerHeight * scaleFor(device);
    QFontMetricsF fm(m_style.font, const_cast<QPaintDevice*>(device));
    return std::ceil(fm.height() + 8 * scaleFor(device));
}

qreal PlannerRenderer::sidebarWidth(const QPaintDevice* device) const {
    return m_style.sidebarWidth * scaleFor(device);
}

// The device should be the one that is painted on later, since the sidebar, header and smallest
// lane width all depend on its resolution.
PlannerLayout PlannerRenderer::layout(const PlannerModel& model, const QRectF& area,
                                      const QPaintDevice* device) const {
    return PlannerLayout(model, area, sidebarWidth(device), headerHeight(device),
                         m_style.minLaneWidth * scaleFor(device));
}

QString PlannerRenderer::overflowCaption(int hidden) {
    return TranslateText(QStringLiteral("+%1 more")).arg(hidden);
}

// Wraps the text into at most maxLines lines. The first line may have a width of its own, which
// paintItem uses to leave room for the tentative mark.
QStringList PlannerRenderer::fitText(const QString& text, const QFont& font, QPaintDevice* device,
                                     qreal width, int maxLines, qreal firstWidth) {
    QStringList lines;
    if (maxLines <= 0 || width <= 0) return lines;
    const QStringList paragraphs = normalizedBreaks(text).split(QLatin1Char('\n'));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Wrap everything first; texts are short, and the count decides about eliding.
    for (const QString& para : paragraphs) {
        // A blank line inside the text keeps its place as an empty entry.
        if (para.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout tl(para, font, device);
        tl.setTextOption(option);
        tl.beginLayout();
        for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
            // The list is empty just for the very first line, so later paragraphs get the full
            // width. A line width below 1 is never passed on.
            line.setLineWidth(std::max<qreal>(1, lines.isEmpty() ? firstWidth : width));
            lines << para.mid(line.textStart(), line.textLength()).trimmed();
            // One line too many is enough to know that the text does not fit; the rest need not be
            // wrapped.
            if (lines.size() > maxLines) break;
        }
        tl.endLayout();
        if (lines.size() > maxLines) break;
    }
    if (lines.size() <= maxLines) return lines;

    // Text is left over: the last line shows as much of the rest as fits, elided.
    const QString rest = lines.mid(maxLines - 1).join(QLatin1Char(' '));
    lines = lines.mid(0, maxLines - 1);
    QFontMetricsF fm(font, device);
    // With a single line allowed, the list is empty here and the elided line is also the first, so
    // it gets firstWidth.
    lines << fm.elidedText(rest, Qt::ElideRight, lines.isEmpty() ? firstWidth : width);
    return lines;
}

void PlannerRenderer::paint(QPainter& p, const PlannerModel& model, const PlannerLayout& l, int parts,
                            const QRectF& exposed, int selected) const {
    p.save();
    // Lines and frames lie on whole pixels and stay sharp without antialiasing.
    p.setRenderHint(QPainter::Antialiasing, false);
    // paintHeader and paintSidebar take their metrics from the painter's font, so it must be set
    // before them.
    p.setFont(m_style.font);
    // The body comes first; the parts after it fill their own backgrounds and so cover anything
    // that reaches into them.
    if (parts & Body) paintBody(p, model, l, exposed, selected);
    if (parts & Sidebar) paintSidebar(p, model, l, exposed);
    if (parts & Header) paintHeader(p, model, l, exposed);
    if ((parts & Corner) && meets(exposed, l.corner())) {
        p.fillRect(l.corner(), m_style.headerBackground);
        p.setPen(m_style.dayLine);
        p.drawLine(QPointF(l.corner().left(), l.corner().bottom() - 1),
                   QPointF(l.corner().right() - 1, l.corner().bottom() - 1));
        p.drawLine(QPointF(l.corner().right() - 1, l.corner().top()),
                   QPointF(l.corner().right() - 1, l.corner().bottom() - 1));
    }
    p.restore();
}

void PlannerRenderer::paintHeader(QPainter& p, const PlannerModel& model, const PlannerLayout& l,
                                  const QRectF& ex) const {
    const QRectF strip = l.headerStrip();
    if (!meets(ex, strip)) return;
    p.fillRect(strip, m_style.headerBackground);
    p.setPen(m_style.dayLine);
    p.drawLine(QPointF(strip.left(), strip.bottom() - 1), QPointF(strip.right(), strip.bottom() - 1));
    for (int d = 0; d < model.dayCount(); ++d) {
        const QRectF r = l.dayHeaderRect(d);
        if (!meets(ex, r)) continue;
        const PlannerDay& day = model.days()[d];
        p.setPen(m_style.dayLine);
        // The same rounding as for the day lines in paintBody, so that the lines in the header and
        // the body meet.
        p.drawLine(QPointF(std::round(r.right()) - 1, r.top()),
                   QPointF(std::round(r.right()) - 1, r.bottom()));
        p.setPen(day.today ? m_style.todayText : m_style.headerText);
        QFontMetricsF fm(p.font(), p.device());
        p.drawText(r, Qt::AlignCenter, fm.elidedText(day.caption, Qt::ElideRight, r.width() - 2));
    }
}

void PlannerRenderer::paintSidebar(QPainter& p, const PlannerModel& model, const PlannerLayout& l,
                                   const QRectF& ex) const {
    const QRectF side = l.sidebar();
    if (!meets(ex, side)) return;
    p.fillRect(side, m_style.headerBackground);
    const qreal s = scaleFor(p.device());
    const qreal pad = 4 * s;
    QFontMetricsF fm(p.font(), p.device());
    qreal freeFrom = -1e300; // captions that would run into the one above are left out
    for (int r = 0; r < model.rowCount(); ++r) {
        const QRectF row = l.rowSidebarRect(r);
        // In thin rows a caption hangs below its own row, so rows up to one text height above the
        // exposed area are still drawn.
        if (!ex.isEmpty() && (row.bottom() < ex.top() - fm.height() || row.top() > ex.bottom())) continue;
        p.setPen(m_style.rowLine.darker(115));
        p.drawLine(QPointF(row.left(), row.top()), QPointF(row.right(), row.top()));
        const qreal top = row.top() + 1 * s;
        // With rows 10 high, text 14 high and scale 1, the first caption starts at 1 and keeps the
        // space down to 15. The second row would start at 11 and is skipped, the third at 21 is
        // drawn. A caption whose baseline would fall below the sidebar is left out too.
        if (top < freeFrom || top + fm.ascent() > side.bottom()) continue;
        p.setPen(m_style.headerText);
        const QString caption = model.rowTimes()[r].toString(m_style.timeFormat);
        p.drawText(QRectF(row.left(), top, row.width() - pad, fm.height()), Qt::AlignRight | Qt::AlignTop,
                   caption);
        freeFrom = top + fm.height();
    }
    p.setPen(m_style.dayLine);
    p.drawLine(QPointF(side.right() - 1, side.top()), QPointF(side.right() - 1, side.bottom()));
}

void PlannerRenderer::paintBody(QPainter& p, const PlannerModel& model, const PlannerLayout& l,
                                const QRectF& ex, int selected) const {
    const QRectF body = l.body();
    if (!meets(ex, body)) return;
    p.fillRect(ex.isEmpty() ? body : ex.intersected(body), m_style.background);
    // Row lines, unless the rows are so thin that they would grey the whole area.
    if (l.rowHeight() >= 4) {
        p.setPen(m_style.rowLine);
        // Inner boundaries only; the top and bottom edges of the body get no row line.
        for (int b = 1; b < model.rowCount(); ++b) {
            const qreal y = std::round(l.rowTop(b));
            if (!ex.isEmpty() && (y < ex.top() - 1 || y > ex.bottom() + 1)) continue;
            p.drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
        }
    }
    p.setPen(m_style.dayLine);
    // Each line takes the last pixel of its column, including the last column.
    for (int d = 1; d <= model.dayCount(); ++d) {
        const qreal x = std::round(l.dayLeft(d)) - 1;
        p.drawLine(QPointF(x, body.top()), QPointF(x, body.bottom()));
    }
    // Entries go by block index and itemLines does not check bounds, so the size must match before
    // a block is painted. If another block now has an index, itemLines notices this by comparing
    // the text and its measures.
    if (m_textCache.size() != size_t(model.itemCount())) m_textCache.resize(size_t(model.itemCount()));
    // The order puts breaks first, so that the other blocks cover them.
    for (int index : l.paintOrder())
        if (meets(ex, l.itemRect(index))) paintItem(p, model, l, index, index == selected);
    for (const PlannerLayout::Overflow& over : l.overflows())
        if (meets(ex, over.rect)) paintOverflow(p, over);
}

void PlannerRenderer::paintOverflow(QPainter& p, const PlannerLayout::Overflow& over) const {
    const qreal s = scaleFor(p.device());
    const qreal gap = std::max<qreal>(1, std::round(s));
    // The second gap on the right keeps the box clear of the day line: at scale 1 a place from 0
    // to 50 is filled from 1 to 48, and the line is at 49.
    const QRectF r = over.rect.adjusted(gap, gap, -2 * gap, -gap);
    if (r.width() < 1 || r.height() < 1) return;
    p.fillRect(r, m_style.overflowColor);
    p.setPen(m_style.overflowColor.darker(160));
    // A one pixel pen draws the right and bottom edges just outside the given rectangle, hence the
    // 1 taken off.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const QRectF textBox = r.adjusted(2 * s + 1, 1, -2 * s, -1);
    QFont f = m_style.font;
    f.setBold(true);
    p.setFont(f);
    QFontMetricsF fm(f, p.device());
    // At least one line is tried even in a box lower than the text; the clipping below cuts off
    // what sticks out.
    const int maxLines = std::max(1, int(textBox.height() / fm.lineSpacing()));
    const QStringList lines = fitText(overflowCaption(int(over.items.size())), f, p.device(), textBox.width(),
                                      maxLines, textBox.width());
    p.save();
    p.setClipRect(r);
    p.setPen(m_style.itemTextColor);
    qreal y = textBox.top() + fm.ascent();
    for (const QString& line : lines) {
        p.drawText(QPointF(textBox.left(), y), line);
        y += fm.lineSpacing();
    }
    p.restore();
    // The bold font was set before the save, so restore does not take it back.
    p.setFont(m_style.font);
}

void PlannerRenderer::paintItem(QPainter& p, const PlannerModel& model, const PlannerLayout& l, int index,
                                bool selected) const {
    const PlannerItem& item = model.item(index);
    const qreal s = scaleFor(p.device());
    const QRectF cell = l.itemRect(index);
    // A gap between neighbours; break blocks are a plain band across the column.
    const qreal gap = std::max<qreal>(1, std::round(s));
    // A break leaves just the day line free on its right, so breaks that meet in time form an
    // unbroken band.
    const QRectF r = item.background ? cell.adjusted(0, 0, -gap, 0) : cell.adjusted(gap, gap, -2 * gap, -gap);
    if (r.width() < 1 || r.height() < 1) return;
    // The block's own text colour comes first, then one that contrasts with its own fill; the
    // style's text colour goes with the style's fill.
    const QColor fill = item.color.isValid() ? item.color : m_style.itemColor;
    const QColor ink = item.textColor.isValid() ? item.textColor
                       : item.color.isValid()   ? ContrastTextColor(item.color)
                                                : m_style.itemTextColor;
    p.fillRect(r, fill);
    if (!item.background) {
        p.setPen(fill.darker(150));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }

    const qreal pad = 2 * s;
    const QRectF textBox = r.adjusted(pad + 1, 1, -pad, -1);
    qreal mark = 0;
    if (item.image) {
        // At scale 1 a text box of 40 by 20 gets a mark of 10, and one that is 15 wide gets 5.
        // Under 4 the mark is left out, and setting it to 0 gives the text its full width back.
        mark = std::min({10 * s, textBox.height() - 2, textBox.width() / 3});
        if (mark >= 4)
            drawHourglass(p, QRectF(textBox.right() - mark, textBox.top() + 1, mark, mark), ink);
        else
            mark = 0;
    }
    if (!item.text.isEmpty() && textBox.width() > 2) {
        QFont f = m_style.font;
        f.setBold(item.bold);
        p.setFont(f);
        QFontMetricsF fm(f, p.device());
        int maxLines = int(textBox.height() / fm.lineSpacing());
        // A box too low for a whole line still gets one clipped line if three quarters of the
        // ascent fit: with an ascent of 12, a height of 10 is enough, a height of 8 is not.
        const bool squeezed = maxLines == 0 && textBox.height() >= fm.ascent() * 0.75;
        if (squeezed) maxLines = 1;
        // For a box 40 wide with a mark of 10 and a pad of 2, the first line gets 28. Later lines
        // run below the mark at full width.
        const qreal firstWidth = mark > 0 ? textBox.width() - mark - pad : textBox.width();
        // This refers into m_textCache, so the cache must not be resized while the lines are being
        // drawn.
        const QStringList& lines = itemLines(p, index, item, textBox.width(), maxLines, firstWidth);
        if (!lines.isEmpty()) {
            if (squeezed) {
                p.save();
                p.setClipRect(r);
            }
            p.setPen(ink);
            // drawText with a point expects the baseline, not the top of the line.
            qreal y = textBox.top() + fm.ascent();
            for (const QString& line : lines) {
                p.drawText(QPointF(textBox.left(), y), line);
                y += fm.lineSpacing();
            }
            if (squeezed) p.restore();
        }
        p.setFont(m_style.font);
    }
    // Drawn last, over the fill and the text. Moving the frame in by half the pen width keeps all
    // of it inside the block.
    if (selected) {
        const qreal w = std::max<qreal>(2, std::round(2 * s));
        p.setPen(QPen(m_style.selection, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    }
}

// Returns the cached lines as long as the text and everything else compared here are unchanged;
// otherwise it wraps again and stores the new values along with the result.
const QStringList& PlannerRenderer::itemLines(QPainter& p, int index, const PlannerItem& item, qreal width,
                                              int maxLines, qreal firstWidth) const {
    CachedText& c = m_textCache[size_t(index)];
    // The resolution is part of the comparison, because the same block wraps differently on a
    // screen and on a printer.
    const int dpi = p.device() ? p.device()->logicalDpiY() : 0;
    if (c.width != width || c.firstWidth != firstWidth || c.maxLines != maxLines || c.bold != item.bold ||
        c.dpi != dpi || c.text != item.text) {
        QFont f = m_style.font;
        f.setBold(item.bold);
        c.text = item.text;
        c.width = width;
        c.maxLines = maxLines;
        c.bold = item.bold;
        c.firstWidth = firstWidth;
        c.dpi = dpi;
        c.lines = fitText(item.text, f, p.device(), width, maxLines, firstWidth);
    }
    return c.lines;
}

// Lays out and paints in one go for a target that is drawn once; the layout is not kept.
void PlannerRenderer::paintAll(QPainter& painter, const PlannerModel& model, const QRectF& target) const {
    const PlannerLayout l = layout(model, target, painter.device());
    paint(painter, model, l);
}

QImage PlannerRenderer::renderImage(const PlannerModel& model, const QSize& size) const {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before painting.
    image.fill(m_style.background);
    QPainter p(&image);
    paintAll(p, model, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace qv
