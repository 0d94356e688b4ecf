#pragma once

#include "core/scheduling/plannerlayout.h"
#include "core/scheduling/plannermodel.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QStringList>
#include <vector>

class QPainter;
class QPaintDevice;

namespace qv {

// Look of the timetable. Lengths are in pixels at 96 dpi and scaled to the paint device.
struct PlannerStyle {
    QFont font;                   // needs a QGuiApplication
    QString timeFormat = "hh:mm"; // QTime::toString format of the time captions
    qreal sidebarWidth = 60;
    qreal headerHeight = 0; // 0: from the font
    QColor background = QColor(255, 255, 255);
    QColor rowLine = QColor(224, 224, 224);
    QColor dayLine = QColor(160, 160, 160);
    QColor headerBackground = QColor(238, 238, 238);
    QColor headerText = QColor(0, 0, 0);
    QColor todayText = QColor(255, 0, 0);
    QColor itemColor = QColor(255, 255, 255); // blocks without a colour of their own
    QColor itemTextColor = QColor(0, 0, 0);
    QColor selection = QColor(0, 0, 160);
    // Overlapping blocks narrower than this are gathered into a "+N more" block (0: never).
    qreal minLaneWidth = 56;
    QColor overflowColor = QColor(255, 255, 225);
};

// Paints a PlannerModel onto any paint device: the timetable widget, printers, PDF writers and
// images for exports all go through here.
class PlannerRenderer {
public:
    enum Part { Corner = 0x1, Header = 0x2, Sidebar = 0x4, Body = 0x8, All = 0xf };

    explicit PlannerRenderer(const PlannerStyle& style = PlannerStyle());

    const PlannerStyle& style() const { return m_style; }
    void setStyle(const PlannerStyle& style);

    // Device pixels per style pixel.
    static qreal scaleFor(const QPaintDevice* device);
    qreal headerHeight(const QPaintDevice* device) const;
    qreal sidebarWidth(const QPaintDevice* device) const;
    PlannerLayout layout(const PlannerModel& model, const QRectF& area, const QPaintDevice* device) const;

    // Paints the chosen parts of a laid-out model. Only what meets `exposed` is drawn (an empty
    // rectangle means everything); `selected` is the index of the block to mark, or -1.
    void paint(QPainter& painter, const PlannerModel& model, const PlannerLayout& layout, int parts = All,
               const QRectF& exposed = QRectF(), int selected = -1) const;
    // The whole timetable fitted into a rectangle of the painter's device (printing, PDF).
    void paintAll(QPainter& painter, const PlannerModel& model, const QRectF& target) const;
    // The whole timetable as an image of the given size in pixels.
    QImage renderImage(const PlannerModel& model, const QSize& size) const;

    // Block texts are wrapped once and kept until the text or the block's size changes; call
    // this when blocks were replaced by others with the same text at the same index.
    void invalidateTextCache() const { m_textCache.clear(); }

    // The lines that show `text` in at most maxLines lines of `width` (the first line
    // `firstWidth`): wrapped at word boundaries (inside words when a word is too long), line
    // breaks kept, and the last line elided when text is left over.
    // The caption of an overflow block: "+N more".
    static QString overflowCaption(int hidden);

    static QStringList fitText(const QString& text, const QFont& font, QPaintDevice* device, qreal width,
                               int maxLines, qreal firstWidth);

private:
    struct CachedText {
        QString text;
        qreal width = -1;
        qreal firstWidth = -1;
        int maxLines = -1;
        int dpi = 0;
        bool bold = false;
        QStringList lines;
    };
    void paintHeader(QPainter& p, const PlannerModel& model, const PlannerLayout& l, const QRectF& ex) const;
    void paintSidebar(QPainter& p, const PlannerModel& model, const PlannerLayout& l, const QRectF& ex) const;
    void paintBody(QPainter& p, const PlannerModel& model, const PlannerLayout& l, const QRectF& ex,
                   int selected) const;
    void paintItem(QPainter& p, const PlannerModel& model, const PlannerLayout& l, int index,
                   bool selected) const;
    void paintOverflow(QPainter& p, const PlannerLayout::Overflow& over) const;
    const QStringList& itemLines(QPainter& p, int index, const PlannerItem& item, qreal width, int maxLines,
                                 qreal firstWidth) const;

    PlannerStyle m_style;
    mutable std::vector<CachedText> m_textCache;
};

} // namespace qv
