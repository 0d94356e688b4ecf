/*
 * Paints each picture from vector shapes laid out on a grid of 32 by 32 units. mainIcon asks draw
 * for three pixmaps; draw scales the painter so the grid fills the pixmap, and paint picks the
 * shapes for the icon. The shape helpers change the painter's pen and brush and do not restore
 * them, so whatever is drawn after a helper sets its own. Later shapes cover earlier ones, which
 * makes the order of the calls part of each picture.
 */
#include "ui/shell/mainicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace qv {
namespace {

const QColor kOutline(40, 48, 64);

// Draws a sheet whose top quarter is a coloured band, with a grid of four columns and three rows
// below it. For the rectangle (3, 4, 22, 22) the band ends at y 9.5, the column lines stand at x
// 8.5, 14 and 19.5, and the row lines at y 15 and 20.5.
void calendar(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(QColor(52, 101, 164));
    p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.25));
    p.setPen(QPen(QColor(150, 160, 175), 0.8));
    const qreal top = r.top() + r.height() * 0.25;
    for (int i = 1; i < 4; ++i) {
        const qreal x = r.left() + r.width() * i / 4;
        p.drawLine(QPointF(x, top), QPointF(x, r.bottom()));
    }
    for (int i = 1; i < 3; ++i) {
        const qreal y = top + (r.bottom() - top) * i / 3;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
}

void magnifier(QPainter& p, QPointF centre, qreal radius) {
    // An offset of 0.7 radius on both axes lies about one radius from the centre, so the handle
    // starts at the rim. It is drawn before the glass, which then covers its inner end. With
    // centre 13 and radius 9 it runs from 19.3 to 27.4 on both axes.
    const QPointF handleStart = centre + QPointF(radius * 0.7, radius * 0.7);
    p.setPen(QPen(QColor(110, 70, 30), radius * 0.55, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(handleStart, handleStart + QPointF(radius * 0.9, radius * 0.9));
    // The gradient's centre is moved up and left of the lens centre, which puts the highlight
    // there.
    QRadialGradient glass(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
    glass.setColorAt(0, QColor(235, 245, 255));
    glass.setColorAt(1, QColor(140, 185, 230));
    p.setPen(QPen(kOutline, 2));
    p.setBrush(glass);
    p.drawEllipse(centre, radius, radius);
}

void arrowRight(QPainter& p, const QColor& colour, QRectF r) {
    QPainterPath path;
    const qreal midY = r.center().y(), h = r.height();
    path.moveTo(r.left(), midY - h * 0.18);
    path.lineTo(r.left() + r.width() * 0.55, midY - h * 0.18);
    path.lineTo(r.left() + r.width() * 0.55, r.top());
    path.lineTo(r.right(), midY);
    path.lineTo(r.left() + r.width() * 0.55, r.bottom());
    path.lineTo(r.left() + r.width() * 0.55, midY + h * 0.18);
    path.lineTo(r.left(), midY + h * 0.18);
    path.closeSubpath();
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawPath(path);
}

void plusBadge(QPainter& p, QPointF centre) {
    p.setPen(QPen(QColor(30, 100, 30), 1));
    p.setBrush(QColor(76, 170, 60));
    p.drawEllipse(centre, 7, 7);
    // Flat caps end the bars exactly 4 units from the centre, inside the disc of radius 7.
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(centre - QPointF(4, 0), centre + QPointF(4, 0));
    p.drawLine(centre - QPointF(0, 4), centre + QPointF(0, 4));
}

void paint(QPainter& p, MainIcon icon) {
    // There is no default case: a value outside the enum would leave the pixmap transparent.
    switch (icon) {
    case MainIcon::Filter: {
        const QPointF funnel[] = {{3, 5}, {29, 5}, {18.5, 17}, {18.5, 26}, {13.5, 29}, {13.5, 17}};
        QLinearGradient fill(0, 5, 32, 5);
        fill.setColorAt(0, QColor(64, 170, 170));
        fill.setColorAt(1, QColor(20, 110, 120));
        p.setPen(QPen(kOutline, 1.5));
        p.setBrush(fill);
        // The point count is passed by hand and must match the array; the same holds for the other
        // polygons here.
        p.drawPolygon(funnel, 6);
        break;
    }
    case MainIcon::Enrollment:
        calendar(p, QRectF(3, 4, 22, 22));
        plusBadge(p, QPointF(23, 23));
        break;
    case MainIcon::Find:
        magnifier(p, QPointF(13, 13), 9);
        break;
    case MainIcon::FindNext:
        // The glass is smaller and further up than for Find, leaving the lower right corner to the
        // arrow, which is painted over the handle.
        magnifier(p, QPointF(11, 11), 7.5);
        arrowRight(p, QColor(76, 170, 60), QRectF(14, 19, 16, 11));
        break;
    case MainIcon::AutoSchedule: {
        calendar(p, QRectF(3, 4, 22, 22));
        const QPointF bolt[] = {{22, 10}, {15, 21}, {20, 21}, {17, 30}, {28, 17}, {22, 17}, {26, 10}};
        p.setPen(QPen(QColor(150, 100, 0), 1));
        p.setBrush(QColor(250, 200, 40));
        p.drawPolygon(bolt, 7);
        break;
    }
    case MainIcon::Refresh: {
        const QColor green(60, 150, 60);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(green, 3.5, Qt::SolidLine, Qt::FlatCap));
        const QRectF ring(6, 6, 20, 20);
        // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock. The arcs
        // cover 20 to 170 and 200 to 350 degrees, and the two arrow heads sit in the 30 degree
        // gaps at the left and right.
        p.drawArc(ring, 20 * 16, 150 * 16);
        p.drawArc(ring, 200 * 16, 150 * 16);
        p.setPen(QPen(green.darker(150), 1));
        p.setBrush(green);
        const QPointF head1[] = {{5, 13}, {12, 13}, {7.5, 20.5}};
        const QPointF head2[] = {{27, 19}, {20, 19}, {24.5, 11.5}};
        p.drawPolygon(head1, 3);
        p.drawPolygon(head2, 3);
        break;
    }
    case MainIcon::Report: {
        QPainterPath sheet;
        sheet.moveTo(6, 3);
        sheet.lineTo(20, 3);
        sheet.lineTo(26, 9);
        sheet.lineTo(26, 29);
        sheet.lineTo(6, 29);
        sheet.closeSubpath();
        p.setPen(QPen(kOutline, 1.2));
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        p.setBrush(QColor(220, 225, 235));
        const QPointF fold[] = {{20, 3}, {20, 9}, {26, 9}};
        p.drawPolygon(fold, 3);
        p.setPen(QPen(QColor(120, 130, 150), 1.2));
        // The first text line stops at x 17 to stay clear of the folded corner, which begins at x
        // 20.
        for (int y = 9; y <= 15; y += 3)
            p.drawLine(QPointF(9, y), QPointF(y == 9 ? 17 : 23, y));
        p.setPen(Qt::NoPen);
        const std::pair<QColor, qreal> bars[] = {
            {QColor(52, 101, 164), 6}, {QColor(204, 80, 60), 9}, {QColor(76, 170, 60), 4}};
        qreal x = 10;
        for (const auto& [colour, height] : bars) {
            p.setBrush(colour);
            // The bars stand on y 26 and grow upwards, so heights 6, 9 and 4 give tops at 20, 17
            // and 22. A step of 4.5 with a width of 3.5 leaves a gap of one unit.
            p.drawRect(QRectF(x, 26 - height, 3.5, height));
            x += 4.5;
        }
        break;
    }
    case MainIcon::Data: {
        QLinearGradient body(5, 0, 27, 0);
        body.setColorAt(0, QColor(70, 120, 190));
        body.setColorAt(0.5, QColor(130, 175, 230));
        body.setColorAt(1, QColor(50, 95, 160));
        p.setPen(QPen(kOutline, 1.2));
        // Goes from the lowest slice (top 20) to the highest (top 5), so each slice covers most of
        // the lid below it.
        for (int i = 2; i >= 0; --i) {
            const qreal top = 5 + i * 7.5;
            QPainterPath slice;
            slice.moveTo(5, top + 3);
            slice.lineTo(5, top + 10);
            // A sweep of +180 from the left follows the lower half of the ellipse to the right
            // side; the -180 below follows the lid's lower half back.
            slice.arcTo(QRectF(5, top + 7, 22, 6), 180, 180);
            slice.lineTo(27, top + 3);
            slice.arcTo(QRectF(5, top, 22, 6), 0, -180);
            p.setBrush(body);
            p.drawPath(slice);
            p.setBrush(QColor(170, 200, 240));
            p.drawEllipse(QRectF(5, top, 22, 6));
        }
        break;
    }
    case MainIcon::Options: {
        QPainterPath gear;
        const QPointF c(16, 16);
        const int teeth = 8;
        for (int i = 0; i < teeth * 4; ++i) {
            const qreal angle = (i / qreal(teeth * 4)) * 2 * M_PI;
            // Each tooth uses four points 11.25 degrees apart: the middle two at radius 14, the
            // outer two at 10.5. Eight teeth give 32 points.
            const qreal r = (i % 4 == 1 || i % 4 == 2) ? 14 : 10.5;
            const QPointF pt = c + QPointF(qCos(angle) * r, qSin(angle) * r);
            if (i == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
        }
        gear.closeSubpath();
        // Under the path's default odd-even fill, this inner circle becomes a hole.
        gear.addEllipse(c, 4.5, 4.5);
        QRadialGradient metal(c, 15);
        metal.setColorAt(0, QColor(200, 205, 215));
        metal.setColorAt(1, QColor(120, 128, 140));
        p.setPen(QPen(kOutline, 1.2));
        p.setBrush(metal);
        p.drawPath(gear);
        break;
    }
    case MainIcon::Help: {
        QRadialGradient ball(QPointF(12, 11), 18);
        ball.setColorAt(0, QColor(110, 160, 230));
        ball.setColorAt(1, QColor(30, 80, 160));
        p.setPen(QPen(QColor(20, 50, 110), 1.2));
        p.setBrush(ball);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        QFont font(QStringLiteral("Sans Serif"));
        font.setBold(true);
        // The pixel size is in grid units and scales with the painter: 20 becomes 40 pixels in the
        // 64 pixel icon.
        font.setPixelSize(20);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case MainIcon::Exit:
        p.setPen(QPen(kOutline, 1.2));
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(QRectF(5, 3, 14, 26));
        p.setBrush(QColor(230, 200, 80));
        p.drawEllipse(QPointF(16, 16), 1.5, 1.5);
        arrowRight(p, QColor(204, 60, 50), QRectF(14, 10, 16, 12));
        break;
    }
}

QPixmap draw(MainIcon icon, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Size 16 halves the grid and size 64 doubles it; pen widths scale along.
    p.scale(size / 32.0, size / 32.0);
    paint(p, icon);
    return pixmap;
}

} // namespace

QIcon mainIcon(MainIcon icon) {
    QIcon result;
    for (int size : {16, 32, 64})
        result.addPixmap(draw(icon, size));
    return result;
}

} // namespace qv
