/*
 * Builds the borderless window shown while the program starts, with a picture painted in code, so
 * no image file has to be found. The constructor stacks the picture and two title lines in a white
 * raised panel. showNow() then centres the window and forces it to be painted without waiting for
 * the event loop.
 */
#include "ui/app/Splash.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A small week planner: day columns, time rows and a few coloured class blocks.
QPixmap splashPicture() {
    // The pixmap is made in device pixels but drawn in logical ones: at a ratio of 2 it holds 352
    // by 224 pixels, while the coordinates below still run to 176 by 112. A QApplication must
    // exist by now.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(176, 112) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap starts with undefined content; this also leaves the area outside the rounded
    // corners clear.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sheet(4, 4, 168, 104);
    const QColor navy(0, 0, 128);
    p.setPen(QPen(navy, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(sheet, 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawRect(QRectF(sheet.left() + 1, sheet.top() + 1, sheet.width() - 2, 18));
    // The grid begins below the title bar and right of the time column. With the sheet from 4 to
    // 172 across and 4 to 108 down, left is 26 and top 23, so a day is 146 / 5 = 29.2 wide and a
    // row 85 / 6, about 14.2, high.
    const qreal left = sheet.left() + 22, top = sheet.top() + 19, dayWidth = (sheet.right() - left) / 5,
                rowHeight = (sheet.bottom() - top) / 6;
    p.setPen(QPen(QColor(190, 198, 215), 1));
    // Five days need six vertical lines, both edges included.
    for (int d = 0; d <= 5; ++d)
        p.drawLine(QPointF(left + d * dayWidth, top), QPointF(left + d * dayWidth, sheet.bottom() - 1));
    // Starts at 1 because the title bar already closes the first row. The lines run from the
    // sheet's left edge, so they also divide the time column.
    for (int r = 1; r < 6; ++r)
        p.drawLine(QPointF(sheet.left() + 1, top + r * rowHeight),
                   QPointF(sheet.right() - 1, top + r * rowHeight));
    struct Block {
        int day, row, rows;
        QColor colour;
    };
    const Block blocks[] = {{0, 0, 2, QColor(240, 160, 60)},  {1, 1, 2, QColor(90, 160, 220)},
                            {2, 0, 1, QColor(120, 190, 90)},  {2, 3, 2, QColor(240, 160, 60)},
                            {3, 2, 2, QColor(200, 100, 160)}, {4, 0, 3, QColor(90, 160, 220)},
                            {0, 4, 2, QColor(120, 190, 90)}};
    // Each block is inset by 2 on every side to keep the grid lines visible. The entry for day 4,
    // row 0, 3 rows starts at x 144.8, y 25 and is 25.2 wide and 38.5 high.
    for (const Block& b : blocks) {
        p.setPen(QPen(b.colour.darker(140), 1));
        p.setBrush(b.colour);
        p.drawRoundedRect(QRectF(left + b.day * dayWidth + 2, top + b.row * rowHeight + 2, dayWidth - 4,
                                 b.rows * rowHeight - 4),
                          3, 3);
    }
    return pixmap;
}

QLabel* titleLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(20);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    // QLabel draws its text in the WindowText colour, so the palette is enough to colour it.
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // "frmSplash" is the window's key in language files.
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Loading Quorvin"));
    // Closing the window deletes it, so it must be created with new, and a pointer to it must not
    // be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(369, 283);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(5);
    // A child widget does not paint its own background by default; without this the white set
    // below would not show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    outer->addWidget(panel);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 18, 16, 18);
    layout->setSpacing(6);
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(splashPicture());
    Image1->setAlignment(Qt::AlignCenter);
    lblMaker = titleLabel(QStringLiteral("Veltrane"), panel);
    lblMaker->setObjectName(QStringLiteral("lblMaker"));
    lblProduct = titleLabel(QStringLiteral("Quorvin"), panel);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    // The stretch of 1 gives the picture the spare height, while the titles keep their natural
    // size.
    layout->addWidget(Image1, 1);
    layout->addWidget(lblMaker);
    layout->addWidget(lblProduct);
}

void TfrmSplash::showNow() {
    // The available area leaves out task bars. For a free area of 1920 by 1040 at the origin, the
    // centre (959, 519) less the window's own (184, 141) puts the corner at (775, 378).
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    // Paints at once; an ordinary update would wait for the event loop, which may not run during
    // start-up.
    repaint();
    // Lets the window system's pending events through so the window really appears. Clicks and
    // keys stay queued, so they cannot set anything off in the middle of start-up.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
