/*
 * Lets the user lay out a banded report on a page measured in millimetres, next to its SQL, its
 * fields, a property panel and a live first page. The template in m_design is the one source of
 * truth: panel handlers, drags and drops change it, its changed callback queues a rebuild, and the
 * rebuild replaces the scene items, restores the selection and refills the panel. Items therefore
 * name bands and objects by index, and m_pendingSelection carries the wanted selection over the
 * rebuild. While m_populating is set the panel is being filled and its handlers do nothing; while
 * m_inRebuild is set positions are not snapped and selection changes are ignored.
 */
#include "ui/reports/fReportDesigner.h"

#include "core/common/busycursor.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/reports/reportengine.h"
#include "core/scheduling/timerows.h"
#include "core/security/secure.h"
#include "ui/common/help.h"
#include "ui/common/programfont.h"
#include "ui/reports/fReportPreview.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace qv;

namespace {

// The format under which a dragged field carries its bare name as UTF-8. TFieldList writes it and
// TDesignScene takes no other, so text dragged in from elsewhere is refused.
constexpr const char* FieldMime = "application/x-quorvin-report-field";
constexpr double CaptionMm = 5.0;  // the strip above each band naming it
constexpr double BandGapMm = 2.0;  // space between one band and the next band's caption
constexpr double MinSizeMm = 1.0;  // the smallest object a drag leaves

// Base keys that tell the undo steps of one property from those of another. Named keys start at
// 100 and stay far below 1000, because editObjects and editBand add multiples of 1000 to them for
// the selection generation; MergeNone is left at 0 there.
enum MergeKey {
    MergeNone = 0,
    MergeText = 100,
    MergeName,
    MergeLeft,
    MergeTop,
    MergeWidth,
    MergeHeight,
    MergeFontSize,
    MergeFrameWidth,
    MergePadding,
    MergeFillExpression,
    MergeBandHeight,
    MergeCondition,
    MergeTitle,
    MergeDescription,
    MergePageWidth,
    MergePageHeight,
    MergeMargin,
    MergeSql,
    MergeNudge,
};

QString tr_(const char* text) {
    return TranslateText(QString::fromUtf8(text));
}

// The text on a band's caption strip. A group header also shows its condition and a master band
// its dataset, so a group on Class reads "Group Header: Class"; a type that is not in the table
// gives an empty caption.
QString bandCaption(const ReportBand& b) {
    static const std::pair<BandType, const char*> names[] = {
        {BandType::ReportTitle, "Report Title"}, {BandType::PageHeader, "Page Header"},
        {BandType::GroupHeader, "Group Header"}, {BandType::MasterData, "Master Data"},
        {BandType::GroupFooter, "Group Footer"}, {BandType::Summary, "Summary"},
        {BandType::PageFooter, "Page Footer"}};
    QString caption;
    for (const auto& [type, name] : names)
        if (type == b.type) caption = tr_(name);
    if (b.type == BandType::GroupHeader) caption += QStringLiteral(": ") + b.condition;
    if (b.type == BandType::MasterData) caption += QStringLiteral(": ") + b.dataset;
    return caption;
}

// Header and footer of a pair share one tint, so they can be matched by eye. White is the answer
// for a value outside the listed kinds.
QColor bandColor(BandType t) {
    switch (t) {
    case BandType::ReportTitle:
    case BandType::Summary: return QColor(0xe8, 0xf0, 0xe0);
    case BandType::PageHeader:
    case BandType::PageFooter: return QColor(0xe4, 0xec, 0xf6);
    case BandType::GroupHeader:
    case BandType::GroupFooter: return QColor(0xf6, 0xee, 0xe0);
    case BandType::MasterData: return QColor(0xfb, 0xfb, 0xf4);
    }
    return Qt::white;
}

// A field as the expression that reads it.
QString fieldExpression(const QString& field) {
    // A plain identifier can stand bare in the brackets, anything else needs quotes: Class becomes
    // [Class], while First Name becomes ["First Name"]. A name that starts with a digit is quoted
    // too.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(field).hasMatch() ? QLatin1Char('[') + field + QLatin1Char(']')
                                         : QStringLiteral("[\"") + field + QStringLiteral("\"]");
}

// Source of the field drags. Each drag carries the field twice: the bare name for the page, where
// dropField builds the expression itself, and the finished expression as plain text for widgets
// that take ordinary text, such as the SQL or text boxes.
class TFieldList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QStringList mimeTypes() const override { return {QLatin1String(FieldMime), QStringLiteral("text/plain")}; }
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        auto* data = new QMimeData;
        // The drag code takes ownership of the returned object. With no items it is returned
        // without formats, so the page will not accept it.
        if (items.isEmpty()) return data;
        data->setData(QLatin1String(FieldMime), items.first()->text().toUtf8());
        data->setText(fieldExpression(items.first()->text()));
        return data;
    }
};

// The swatch of a colour button.
void showColor(QPushButton* b, const QColor& c) {
    QPixmap swatch(28, 14);
    // An invalid colour stands for "no colour" in this window. It is shown as a white swatch with
    // a red stroke and the word "none", so it cannot be mistaken for real white.
    swatch.fill(c.isValid() ? c : QColor(Qt::white));
    if (!c.isValid()) {
        QPainter p(&swatch);
        p.setPen(Qt::red);
        p.drawLine(0, 13, 27, 0);
    }
    b->setIcon(QIcon(swatch));
    b->setText(c.isValid() ? c.name() : tr_("none"));
}

template <typename W, typename V, typename S>
void setQuietly(W* w, const V& value, S setter) {
    const QSignalBlocker block(w);
    (w->*setter)(value);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Scene items: a band strip and the text objects on it. Geometry is in millimetres.

class TBandItem : public QGraphicsItem {
public:
    // The item's origin is the top-left corner of the band's area; the caption lies above it at
    // negative y. Height is copied from the template, so a drag can change it here while the
    // template keeps the old value until the button is released.
    TBandItem(TfrmReportDesigner& designer, int band, double width, double height)
        : m_designer(designer), m_band(band), m_width(width), m_height(height) {
        setFlag(ItemIsSelectable);
        setAcceptHoverEvents(true);
        setZValue(0);
    }
    int band() const { return m_band; }
    double height() const { return m_height; }
    QRectF area() const { return {0, 0, m_width, m_height}; }
    // Covers caption and area plus a little more, since the edge pen draws partly outside the
    // rectangle. It depends on m_height, which is why a resize must announce the geometry change
    // first.
    QRectF boundingRect() const override { return QRectF(0, -CaptionMm, m_width, m_height + CaptionMm).adjusted(-0.5, -0.5, 0.5, 1); }

    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const ReportBand* b = m_designer.m_design.band(m_band);
        // The template may already have lost this band while the item still waits for the queued
        // rebuild, so a paint in between must cope with a missing band.
        if (!b) return;
        const QColor base = bandColor(b->type);
        // The caption strip.
        const QRectF caption(0, -CaptionMm, m_width, CaptionMm);
        p->fillRect(caption, isSelected() ? QColor(0x9c, 0xc0, 0xe8) : base.darker(112));
        p->save();
        // Font pixel sizes are whole numbers, too coarse when one unit is a millimetre. At a scale
        // of 0.01 a size of 300 gives letters of 3 mm, and the text rectangle is written in
        // hundredths as well: it starts at 100, which is 1 mm in.
        p->scale(0.01, 0.01);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(300);
        f.setBold(isSelected());
        p->setFont(f);
        p->setPen(QColor(0x30, 0x30, 0x30));
        p->drawText(QRectF(100, -CaptionMm * 100, m_width * 100 - 200, CaptionMm * 100),
                    Qt::AlignVCenter | Qt::AlignLeft, bandCaption(*b));
        p->restore();
        // The area, with the grid.
        p->fillRect(area(), base);
        // Dots closer than 2.5 mm are not drawn. With a grid of 0.5 mm, or none, the dots stand 5
        // mm apart and are then only a guide, not the points that snap() uses.
        const double step = m_designer.m_grid >= 2.5 ? m_designer.m_grid : 5.0;
        QPen dots(QColor(0xc8, 0xc8, 0xc8));
        // A cosmetic pen keeps its width in pixels at any zoom; otherwise a width of 1 would mean
        // 1 mm of page.
        dots.setCosmetic(true);
        p->setPen(dots);
        for (double x = step; x < m_width; x += step)
            for (double y = step; y < m_height; y += step) p->drawPoint(QPointF(x, y));
        QPen edge(isSelected() ? QColor(0x20, 0x60, 0xc0) : QColor(0x90, 0x90, 0x90));
        edge.setCosmetic(true);
        edge.setWidth(isSelected() ? 2 : 1);
        p->setPen(edge);
        p->setBrush(Qt::NoBrush);
        p->drawRect(area());
    }

protected:
    bool onBottomEdge(const QPointF& pos) const {
        // Four screen pixels turned into millimetres through the view's scale, so the edge is
        // equally easy to catch at any zoom: at 4 pixels per mm the tolerance is 1 mm. The lower
        // bound of 0.01 keeps the division finite, and a scene without a view counts as scale 1.
        const double tolerance = 4.0 / qMax(0.01, scene() && !scene()->views().isEmpty()
                                                      ? scene()->views().first()->transform().m11()
                                                      : 1.0);
        return std::abs(pos.y() - m_height) <= tolerance && pos.x() >= 0 && pos.x() <= m_width;
    }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* e) override {
        setCursor(onBottomEdge(e->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override {
        // A press on the bottom edge starts a resize and skips the base handler, so it does not
        // select the band by itself; commitBandHeight asks for that selection at the end.
        if (e->button() == Qt::LeftButton && onBottomEdge(e->pos())) {
            m_resizing = true;
            e->accept();
            return;
        }
        QGraphicsItem::mousePressEvent(e);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override {
        if (!m_resizing) return QGraphicsItem::mouseMoveEvent(e);
        // Must come before m_height changes, because the scene still has to find and clear the old
        // bounding rectangle.
        prepareGeometryChange();
        // The area starts at y = 0, so the mouse's local y is the new height. Dragging above the
        // top edge stops at 0; the bands below stay where they are until the rebuild.
        m_height = qMax(0.0, m_designer.snap(e->pos().y()));
        update();
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
        if (!m_resizing) return QGraphicsItem::mouseReleaseEvent(e);
        m_resizing = false;
        // The template is changed only now, once per drag. The commit leads to a queued rebuild
        // rather than an immediate one, so this item still exists when the handler returns.
        m_designer.commitBandHeight(m_band, m_height);
    }

private:
    TfrmReportDesigner& m_designer;
    int m_band;
    double m_width, m_height;
    bool m_resizing = false;
};

// One text object, as a child of its band's item, so its position is in the band's own coordinates
// just like the rectangle in the template. Position and size are working copies during a drag;
// fonts, colours and text are read from the template at each paint.
class TTextItem : public QGraphicsItem {
public:
    TTextItem(TfrmReportDesigner& designer, ReportPlace place, TBandItem* band)
        : QGraphicsItem(band), m_designer(designer), m_place(place) {
        const ReportObject* o = designer.m_design.object(place);
        m_size = o ? o->rect.size() : QSizeF(20, 5);
        setPos(o ? o->rect.topLeft() : QPointF());
        // Set after setPos, so the first placement raises no position change and an object that
        // lies off the grid keeps its exact place.
        setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
        setAcceptHoverEvents(true);
        setZValue(1);
    }
    ReportPlace place() const { return m_place; }
    QRectF rectInBand() const { return {pos(), m_size}; }
    QRectF boundingRect() const override {
        // Handles are centred on the outline and stick out by half their size, so the bounding
        // rectangle is widened by a whole handle size on each side.
        const double h = handleSize();
        return QRectF(QPointF(), m_size).adjusted(-h, -h, h, h);
    }

    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const ReportObject* o = m_designer.m_design.object(m_place);
        if (!o) return;
        const QRectF r(QPointF(), m_size);
        // A fixed fill wins. A fill expression has no value without a row, so a neutral grey only
        // marks that there is one.
        if (o->fill.isValid()) p->fillRect(r, o->fill);
        else if (!o->fillExpression.isEmpty()) p->fillRect(r, QColor(0xf0, 0xf0, 0xf0));
        // A faint outline shows where an object without frames lies.
        QPen outline(QColor(0xb0, 0xb0, 0xd0), 0, Qt::DotLine);
        outline.setCosmetic(true);
        p->setPen(outline);
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
        if (o->frame) {
            // Unlike the helper outlines this pen is not cosmetic: its width is in millimetres and
            // grows with the zoom. A frame width of 0 is drawn at 0.05 mm, since Qt would take a
            // width of 0 as a cosmetic hairline.
            QPen frame(o->frameColor, qMax(0.05, o->frameWidth));
            p->setPen(frame);
            if (o->frame & int(FrameSide::Left)) p->drawLine(r.topLeft(), r.bottomLeft());
            if (o->frame & int(FrameSide::Top)) p->drawLine(r.topLeft(), r.topRight());
            if (o->frame & int(FrameSide::Right)) p->drawLine(r.topRight(), r.bottomRight());
            if (o->frame & int(FrameSide::Bottom)) p->drawLine(r.bottomLeft(), r.bottomRight());
        }
        // The text as typed, in the object's font, in hundredths of a millimetre as the engine
        // paints it.
        p->save();
        // The clip lies between save and restore on purpose. Text that is too long is cut at the
        // object's edge, but the handles drawn afterwards reach past that edge and would be cut
        // too if the clip stayed on.
        p->setClipRect(r);
        p->scale(0.01, 0.01);
        p->setFont(ReportObjectFont(*o));
        p->setPen(o->color);
        // Padding is in millimetres and the painter is now in hundredths: 0.5 mm gives 50, so an
        // object 30 mm wide leaves 3000 - 2 * 50 = 2900 units for its text.
        const double pad = o->padding * 100;
        const QRectF text(pad, pad, m_size.width() * 100 - 2 * pad, m_size.height() * 100 - 2 * pad);
        int flags = int(o->align);
        if (o->wordWrap) flags |= Qt::TextWordWrap;
        p->drawText(text, flags, o->text);
        p->restore();
        if (isSelected()) {
            QPen sel(QColor(0x20, 0x60, 0xc0), 0, Qt::DashLine);
            sel.setCosmetic(true);
            p->setPen(sel);
            p->drawRect(r);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(0x20, 0x60, 0xc0));
            for (const QRectF& h : handles()) p->drawRect(h);
        }
    }

    // Six screen pixels in millimetres at the current zoom, so handles look the same size whether
    // the page is small or large; at 4 pixels per mm that is 1.5 mm.
    double handleSize() const {
        const double scale = scene() && !scene()->views().isEmpty() ? scene()->views().first()->transform().m11() : 1.0;
        return 6.0 / qMax(0.01, scale);
    }
    // The eight handles, clockwise from the top-left corner.
    QList<QRectF> handles() const {
        const double h = handleSize();
        const double w = m_size.width(), ht = m_size.height();
        // The order matters to other code: the index picks the cursor in hoverMoveEvent and the
        // edges to move in mouseMoveEvent. 0, 2, 4 and 6 are corners; 1, 3, 5 and 7 are the
        // middles of the top, right, bottom and left sides.
        const QPointF centers[] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, ht / 2}, {w, ht}, {w / 2, ht}, {0, ht}, {0, ht / 2}};
        QList<QRectF> out;
        for (const QPointF& c : centers) out << QRectF(c.x() - h / 2, c.y() - h / 2, h, h);
        return out;
    }
    // Index of the handle under a point in item coordinates, or -1. An object that is not selected
    // shows no handles and so has none to catch. Where the handles of a tiny object overlap, the
    // lowest index wins.
    int handleAt(const QPointF& pos) const {
        if (!isSelected()) return -1;
        const QList<QRectF> hs = handles();
        for (int i = 0; i < hs.size(); ++i)
            if (hs[i].adjusted(-0.3, -0.3, 0.3, 0.3).contains(pos)) return i;
        return -1;
    }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
        // The value returned here replaces the position Qt is about to set, which makes a drag
        // jump from grid point to grid point. In a drag of several objects each one is snapped by
        // itself, within its own band. m_inRebuild lets code place an item exactly.
        if (change == ItemPositionChange && !m_designer.m_inRebuild) {
            const QPointF p = value.toPointF();
            return QPointF(m_designer.snap(p.x()), m_designer.snap(p.y()));
        }
        return QGraphicsItem::itemChange(change, value);
    }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* e) override {
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                 Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                 Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        const int h = handleAt(e->pos());
        setCursor(h >= 0 ? shapes[h] : Qt::SizeAllCursor);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override {
        // Only the left button on a handle starts a resize. Any other press leaves -1 and goes to
        // the base class, which selects the object or moves it.
        m_handle = e->button() == Qt::LeftButton ? handleAt(e->pos()) : -1;
        if (m_handle >= 0) {
            // The rectangle at the press is kept, and each mouse move works from it rather than
            // from the last step, so rounding does not add up and the opposite edge stays put.
            m_start = rectInBand();
            e->accept();
            return;
        }
        QGraphicsItem::mousePressEvent(e);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override {
        if (m_handle < 0) return QGraphicsItem::mouseMoveEvent(e);
        // Worked out in the band's coordinates, because dragging a left or top edge moves the
        // item's own origin along with the mouse.
        const QPointF at = mapToParent(e->pos());
        QRectF r = m_start;
        const double x = m_designer.snap(at.x()), y = m_designer.snap(at.y());
        // Each edge stops MinSizeMm short of the opposite one, so a rectangle cannot turn inside
        // out. With left 10 and right 40, pulling the left handle to 45 gives min(45, 39) = 39 and
        // a width of 1 mm. A corner handle matches two of these four tests, a side handle one.
        if (m_handle == 0 || m_handle == 6 || m_handle == 7) r.setLeft(qMin(x, r.right() - MinSizeMm));
        if (m_handle == 2 || m_handle == 3 || m_handle == 4) r.setRight(qMax(x, r.left() + MinSizeMm));
        if (m_handle == 0 || m_handle == 1 || m_handle == 2) r.setTop(qMin(y, r.bottom() - MinSizeMm));
        if (m_handle == 4 || m_handle == 5 || m_handle == 6) r.setBottom(qMax(y, r.top() + MinSizeMm));
        // The size feeds boundingRect, so the scene must be told before it changes.
        prepareGeometryChange();
        m_designer.m_inRebuild = true; // no snapping of the position set here
        setPos(r.topLeft());
        m_designer.m_inRebuild = false;
        m_size = r.size();
        update();
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
        if (m_handle < 0) {
            QGraphicsItem::mouseReleaseEvent(e);
        } else {
            m_handle = -1;
        }
        // Called after a resize, a move and a plain click alike; a click changes no geometry and
        // the commit then finds nothing to do. It looks at all objects, because only the item
        // under the mouse gets this event although the whole selection may have moved.
        m_designer.commitItemGeometry();
    }
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent*) override {
        // A double click leads straight to the text box with everything selected, so typing
        // replaces the text. Nothing is edited on the page itself.
        if (m_designer.memText) {
            m_designer.memText->setFocus();
            m_designer.memText->selectAll();
        }
    }

private:
    TfrmReportDesigner& m_designer;
    ReportPlace m_place;
    QSizeF m_size;
    // The handle being dragged, as an index into handles(), or -1 when no resize is going on.
    int m_handle = -1;
    QRectF m_start;
};

// The surface behind the bands. It paints the desk, a shadow and the sheet, and turns a dropped
// field into a text object through dropField.
class TDesignScene : public QGraphicsScene {
public:
    TDesignScene(TfrmReportDesigner& designer) : m_designer(designer) {}
    // The sheet in scene millimetres. rebuildScene sets it on each rebuild, and drawBackground and
    // showEvent read it.
    QRectF paper;

protected:
    void drawBackground(QPainter* p, const QRectF& rect) override {
        p->fillRect(rect, QColor(0x9a, 0x9e, 0xa6));
        p->fillRect(paper.translated(1.2, 1.2), QColor(0x70, 0x70, 0x78));
        p->fillRect(paper, Qt::white);
    }
    void dragEnterEvent(QGraphicsSceneDragDropEvent* e) override { e->setAccepted(e->mimeData()->hasFormat(QLatin1String(FieldMime))); }
    // The move must be accepted as well as the enter. Left to the base class it would be refused
    // unless an item under the mouse takes drops, and then no drop would arrive.
    void dragMoveEvent(QGraphicsSceneDragDropEvent* e) override { e->setAccepted(e->mimeData()->hasFormat(QLatin1String(FieldMime))); }
    void dropEvent(QGraphicsSceneDragDropEvent* e) override {
        if (!e->mimeData()->hasFormat(QLatin1String(FieldMime))) return;
        const QString field = QString::fromUtf8(e->mimeData()->data(QLatin1String(FieldMime)));
        const ReportPlace made = m_designer.dropField(field, e->scenePos());
        // The drop counts as taken only if the answer names a band. Dropping on the desk or in the
        // gap between two bands adds nothing.
        e->setAccepted(made.band >= 0);
    }

private:
    TfrmReportDesigner& m_designer;
};

// ---------------------------------------------------------------------------------------------

TfrmReportDesigner::TfrmReportDesigner(TDM& dm, TConfig& config, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_config(config) {
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The order in this constructor matters: the callback and the timers come before the widgets
    // whose handlers use them, zoomBy needs the view from buildWindow, and newReport comes last
    // because it fills the scene, the field list and the panel.
    m_design.changed = [this] { changed(); };
    m_liveTimer = new QTimer(this);
    m_liveTimer->setSingleShot(true);
    // Each change starts the timer again, so the preview is redrawn only after 400 ms without a
    // change.
    m_liveTimer->setInterval(400);
    connect(m_liveTimer, &QTimer::timeout, this, &TfrmReportDesigner::updateLivePreview);
    m_fieldsTimer = new QTimer(this);
    m_fieldsTimer->setSingleShot(true);
    // Longer than the preview's pause, since reading the field names goes to the database; it runs
    // 900 ms after the last key typed into the SQL.
    m_fieldsTimer->setInterval(900);
    connect(m_fieldsTimer, &QTimer::timeout, this, [this] { refreshFields(); });
    buildWindow();
    ApplyProgramFont(this);
    zoomBy(1.0);
    newReport();
}

TfrmReportDesigner::~TfrmReportDesigner() {
    // Members are destroyed after this body has run. Both ways back from the design, this callback
    // and the stack's signals, must be cut here, or they would call methods of a window that is
    // already half gone.
    m_design.changed = nullptr;
    // The undo stack goes with the design and tells its last state on the way out.
    disconnect(m_design.undoStack(), nullptr, this, nullptr);
}

// Takes a copy, so the caller's input need not outlive the call. Clearing the key makes the next
// live preview of a report with a statement read its rows anew, even if the statement is
// unchanged; the preview is not redrawn by this call itself.
void TfrmReportDesigner::setRunInput(const ReportRunInput& input) {
    m_input = input;
    m_hasInput = true;
    m_sampleKey.clear();
}

// The input for a run, worked out afresh each time because the statement may have been edited
// since the last one. Without an input from the caller, the timetable settings and the line switch
// come from the configuration.
ReportRunInput TfrmReportDesigner::runInput() const {
    ReportRunInput in;
    if (m_hasInput) in = m_input;
    else {
        in.timetable = TimetableSettings::fromConfig(m_config);
        in.noLines = m_config.NoLines;
    }
    const bool groups = in.timetable.schedulingType != 0;
    const ReportFilterLists own = EnabledReportFilters(m_design.report().statement(), groups);
    // With a given input, a filter list stays on only if both the caller wanted it and the current
    // statement supports it. If the caller filters by student and by room but the statement allows
    // only room, just room is left. Without an input the default lists are used.
    in.lists = m_hasInput ? ReportFilterLists{m_input.lists.student && own.student, m_input.lists.instructor && own.instructor,
                                              m_input.lists.klass && own.klass, m_input.lists.room && own.room}
                          : ReportFilterLists{};
    return in;
}

void TfrmReportDesigner::buildWindow() {
    // Makes a menu entry and also adds it to the dialog, so its shortcut belongs to the window and
    // not just to the menu. The object name lets an entry be found without its translated text.
    auto action = [this](QMenu* menu, const char* name, const char* text, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(tr_(text));
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        addAction(a);
        return a;
    };
    MainMenu1 = new QMenuBar(this);
    QMenu* file = MainMenu1->addMenu(tr_("&File"));
    New1 = action(file, "New1", "&New", QKeySequence::New);
    Open1 = action(file, "Open1", "&Open...", QKeySequence::Open);
    Save1 = action(file, "Save1", "&Save", QKeySequence::Save);
    SaveAs1 = action(file, "SaveAs1", "Save &As...");
    file->addSeparator();
    Preview1 = action(file, "Preview1", "Pre&view", QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    Close1 = action(file, "Close1", "&Close");

    QMenu* edit = MainMenu1->addMenu(tr_("&Edit"));
    // The undo stack enables, disables and words these two actions itself, which is why
    // showProperties does not touch them.
    Undo1 = m_design.undoStack()->createUndoAction(this, tr_("&Undo"));
    Undo1->setObjectName(QStringLiteral("Undo1"));
    Undo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    Redo1 = m_design.undoStack()->createRedoAction(this, tr_("&Redo"));
    Redo1->setObjectName(QStringLiteral("Redo1"));
    Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addAction(Undo1);
    edit->addAction(Redo1);
    addAction(Undo1);
    addAction(Redo1);
    edit->addSeparator();
    AddText1 = action(edit, "AddText1", "Add &Text", QKeySequence(Qt::CTRL | Qt::Key_T));
    Delete1 = action(edit, "Delete1", "&Delete", QKeySequence::Delete);

    QMenu* bands = MainMenu1->addMenu(tr_("&Band"));
    const std::pair<BandType, const char*> kinds[] = {
        {BandType::ReportTitle, "Report &Title"}, {BandType::PageHeader, "&Page Header"},
        {BandType::GroupHeader, "&Group Header"}, {BandType::MasterData, "&Master Data"},
        {BandType::GroupFooter, "Group &Footer"}, {BandType::Summary, "&Summary"},
        {BandType::PageFooter, "Page F&ooter"}};
    QMenu* add = bands->addMenu(tr_("&Add Band"));
    for (const auto& [type, text] : kinds) {
        QAction* a = add->addAction(tr_(text));
        a->setObjectName(QStringLiteral("Add") + BandTypeName(type) + QLatin1Char('1'));
        // Copied because a lambda cannot capture a structured binding before C++20.
        const BandType t = type;
        connect(a, &QAction::triggered, this, [this, t] { addBand(t); });
        addBandActions << a;
    }
    RemoveBand1 = action(bands, "RemoveBand1", "&Remove Band");

    QMenu* view = MainMenu1->addMenu(tr_("&View"));
    ZoomIn1 = action(view, "ZoomIn1", "Zoom &In", QKeySequence::ZoomIn);
    ZoomOut1 = action(view, "ZoomOut1", "Zoom &Out", QKeySequence::ZoomOut);
    QMenu* help = MainMenu1->addMenu(tr_("&Help"));
    ReportDesigner1 = action(help, "ReportDesigner1", "Report &Designer", QKeySequence(Qt::Key_F1));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : {New1, Open1, Save1}) ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    ToolBar1->addAction(Undo1);
    ToolBar1->addAction(Redo1);
    ToolBar1->addSeparator();
    ToolBar1->addAction(AddText1);
    auto* bandButton = new QToolButton(ToolBar1);
    bandButton->setText(tr_("Add Band"));
    bandButton->setObjectName(QStringLiteral("btnAddBand"));
    // The button shows the very menu used in the menu bar, so both offer the same actions.
    bandButton->setMenu(add);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(bandButton);
    ToolBar1->addAction(Delete1);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ZoomOut1);
    ToolBar1->addAction(ZoomIn1);
    ToolBar1->addWidget(new QLabel(tr_(" Grid (mm): "), ToolBar1));
    auto* grid = new QDoubleSpinBox(ToolBar1);
    grid->setObjectName(QStringLiteral("spnGrid"));
    grid->setRange(0, 20);
    grid->setDecimals(1);
    grid->setSingleStep(0.5);
    // Set before the signal is connected: setGridMm repaints the scene, and the scene is created
    // only further down.
    grid->setValue(m_grid);
    // The lowest value, 0, reads "off". snap() then rounds to tenths of a millimetre instead of
    // grid steps.
    grid->setSpecialValueText(tr_("off"));
    ToolBar1->addWidget(grid);
    connect(grid, &QDoubleSpinBox::valueChanged, this, [this](double v) { setGridMm(v); });
    ToolBar1->addSeparator();
    ToolBar1->addAction(Preview1);

    // Data: the statement, the schedule switch and the fields to drag in.
    auto* data = new QWidget(this);
    auto* dataLayout = new QVBoxLayout(data);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    dataLayout->addWidget(new QLabel(tr_("SQL (the report's rows):"), data));
    memSQL = new QPlainTextEdit(data);
    memSQL->setObjectName(QStringLiteral("memSQL"));
    memSQL->setTabChangesFocus(true);
    memSQL->setMaximumHeight(140);
    dataLayout->addWidget(memSQL);
    chkSchedule = new QCheckBox(tr_("Schedule (one timetable per row)"), data);
    chkSchedule->setObjectName(QStringLiteral("chkSchedule"));
    dataLayout->addWidget(chkSchedule);
    btnRefreshFields = new QPushButton(tr_("&Refresh Fields"), data);
    btnRefreshFields->setObjectName(QStringLiteral("btnRefreshFields"));
    // In a dialog a push button is an auto-default one unless told otherwise, and Enter in a line
    // edit could press it.
    btnRefreshFields->setAutoDefault(false);
    dataLayout->addWidget(btnRefreshFields);
    dataLayout->addWidget(new QLabel(tr_("Fields (drag onto a band):"), data));
    lstFields = new TFieldList(data);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    lstFields->setDragEnabled(true);
    lstFields->setDragDropMode(QAbstractItemView::DragOnly);
    dataLayout->addWidget(lstFields, 1);
    lblFields = new QLabel(data);
    lblFields->setObjectName(QStringLiteral("lblFields"));
    lblFields->setWordWrap(true);
    dataLayout->addWidget(lblFields);
    data->setMinimumWidth(200);

    m_scene = new TDesignScene(*this);
    gvPage = new QGraphicsView(m_scene, this);
    gvPage->setObjectName(QStringLiteral("gvPage"));
    gvPage->setDragMode(QGraphicsView::RubberBandDrag);
    gvPage->setAcceptDrops(true);
    gvPage->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    gvPage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &TfrmReportDesigner::selectionChanged);
    // Lets eventFilter see the arrow keys before the view uses them for scrolling.
    gvPage->installEventFilter(this);

    pgProperties = new QStackedWidget(this);
    pgProperties->setObjectName(QStringLiteral("pgProperties"));
    // The order of these three calls fixes the page numbers that showProperties uses: 0 for report
    // and page, 1 for a band, 2 for a text object.
    pgProperties->addWidget(buildPagePage());
    pgProperties->addWidget(buildBandPage());
    pgProperties->addWidget(buildObjectPage());
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(pgProperties);
    scroll->setWidgetResizable(true);
    // Wide enough for the widest page of properties, so no row is cut off at the right edge.
    const int propertiesWidth = std::max(300, pgProperties->sizeHint().width() +
                                                  scroll->verticalScrollBar()->sizeHint().width() +
                                                  2 * scroll->frameWidth());
    scroll->setMinimumWidth(propertiesWidth);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* live = new QWidget(this);
    auto* liveLayout = new QVBoxLayout(live);
    liveLayout->setContentsMargins(0, 0, 0, 0);
    chkLivePreview = new QCheckBox(tr_("&Live preview (first page)"), live);
    chkLivePreview->setObjectName(QStringLiteral("chkLivePreview"));
    // Ticked before the signal is connected, so building the window does not start a preview while
    // its label does not exist yet.
    chkLivePreview->setChecked(true);
    liveLayout->addWidget(chkLivePreview);
    lblLivePreview = new QLabel(live);
    lblLivePreview->setObjectName(QStringLiteral("lblLivePreview"));
    lblLivePreview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblLivePreview->setWordWrap(true);
    lblLivePreview->setMinimumHeight(120);
    auto* liveScroll = new QScrollArea(live);
    liveScroll->setWidget(lblLivePreview);
    liveScroll->setWidgetResizable(true);
    liveScroll->setBackgroundRole(QPalette::Dark);
    liveLayout->addWidget(liveScroll, 1);
    connect(chkLivePreview, &QCheckBox::toggled, this, [this](bool on) {
        // Switching on draws at once instead of waiting for the timer. Switching off just empties
        // the label; a timer that is still running then finds the box unticked and does nothing.
        if (on) updateLivePreview();
        else lblLivePreview->clear();
    });

    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(scroll);
    right->addWidget(live);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(data);
    split->addWidget(gvPage);
    split->addWidget(right);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({210, 840, propertiesWidth});

    auto* body = new QVBoxLayout(this);
    body->setMenuBar(MainMenu1);
    body->addWidget(ToolBar1);
    body->addWidget(split, 1);
    resize(1400, 900);

    connect(New1, &QAction::triggered, this, [this] { newReport(); });
    connect(Open1, &QAction::triggered, this, [this] {
        // Asked before the file is chosen. Cancel, or a save that fails, keeps the current report;
        // so does leaving the file dialog without a choice.
        if (!askToSave()) return;
        QString file;
        // If set, this hook supplies the file name in place of the dialog. Its flag is true for
        // opening and false for saving, and an empty answer means cancelled.
        if (chooseFile) file = chooseFile(this, true);
        else
            file = QFileDialog::getOpenFileName(this, tr_("Open Report"), m_config.ReportsPath,
                                                QStringLiteral("Custom Report (*.fr3);;Any File (*)"));
        if (!file.isEmpty()) openFile(file);
    });
    connect(Save1, &QAction::triggered, this, [this] { save(); });
    connect(SaveAs1, &QAction::triggered, this, [this] { saveAs(); });
    connect(Close1, &QAction::triggered, this, &QDialog::reject);
    connect(Preview1, &QAction::triggered, this, &TfrmReportDesigner::preview);
    connect(AddText1, &QAction::triggered, this, &TfrmReportDesigner::addText);
    connect(Delete1, &QAction::triggered, this, &TfrmReportDesigner::deleteSelection);
    connect(RemoveBand1, &QAction::triggered, this, [this] {
        const QList<ReportPlace> sel = selection();
        // Unlike deleteSelection, this does not ask first when there are texts on the band.
        if (sel.size() == 1 && sel.first().isBand()) m_design.removeBand(sel.first().band);
    });
    // 1.25 and 0.8 are reciprocals, so one step in and one step out return to the same zoom, as
    // long as neither meets a limit of zoomBy.
    connect(ZoomIn1, &QAction::triggered, this, [this] { zoomBy(1.25); });
    connect(ZoomOut1, &QAction::triggered, this, [this] { zoomBy(0.8); });
    connect(ReportDesigner1, &QAction::triggered, this, [] { ShowHelpContext(HelpReportDesigner); });
    connect(btnRefreshFields, &QPushButton::clicked, this, [this] { refreshFields(); });
    connect(memSQL, &QPlainTextEdit::textChanged, this, [this] {
        if (m_populating) return;
        const QString sql = memSQL->toPlainText();
        // The template takes each keystroke at once, while the field list waits for the pause of
        // m_fieldsTimer. The guard above keeps text put in by showProperties from coming back as
        // an edit.
        m_design.edit(tr_("Edit SQL"), [&](ReportTemplate& t) { t.setVariable(QStringLiteral("SQL"), sql); }, MergeSql);
        m_fieldsTimer->start();
    });
    connect(chkSchedule, &QCheckBox::toggled, this, [this](bool on) {
        if (m_populating) return;
        m_design.edit(tr_("Schedule"), [&](ReportTemplate& t) { t.setVariable(QStringLiteral("Schedule"), on); });
        // A single click needs no pause, so the fields are read right away for the new kind of
        // report.
        refreshFields();
    });
    connect(m_design.undoStack(), &QUndoStack::cleanChanged, this, &TfrmReportDesigner::updateTitle);
}

// Builds the panel for text objects and wires it up. The handlers all end in editObjects, directly
// or through chooseColor, so one change reaches every selected object; showProperties does the
// opposite and fills the widgets.
QWidget* TfrmReportDesigner::buildObjectPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pgObject"));
    auto* form = new QFormLayout(page);
    auto spin = [page](const char* name, double min, double max, double step, int decimals = 1) {
        auto* s = new QDoubleSpinBox(page);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        s->setSingleStep(step);
        s->setDecimals(decimals);
        // Without keyboard tracking the value is reported when typing ends, not at each digit.
        // Typing 125 would otherwise set 1, then 12, then 125, moving the object each time.
        s->setKeyboardTracking(false);
        return s;
    };
    auto check = [page](const char* name, const char* text) {
        auto* c = new QCheckBox(tr_(text), page);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto colorButton = [page](const char* name) {
        auto* b = new QPushButton(page);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter in one of the panel's line edits from opening a colour dialog.
        b->setAutoDefault(false);
        return b;
    };
    auto* heading = new QLabel(QStringLiteral("<b>") + tr_("Text object") + QStringLiteral("</b>"), page);
    form->addRow(heading);
    edtName = new QLineEdit(page);
    edtName->setObjectName(QStringLiteral("edtName"));
    form->addRow(tr_("Name:"), edtName);
    memText = new QPlainTextEdit(page);
    memText->setObjectName(QStringLiteral("memText"));
    memText->setTabChangesFocus(true);
    memText->setMaximumHeight(80);
    form->addRow(tr_("Text / [expression]:"), memText);
    spnLeft = spin("spnLeft", -1000, 1000, 0.5);
    spnTop = spin("spnTop", -1000, 1000, 0.5);
    spnWidth = spin("spnWidth", 0, 2000, 0.5);
    spnHeight = spin("spnHeight", 0, 2000, 0.5);
    auto* pos = new QHBoxLayout;
    pos->addWidget(spnLeft);
    pos->addWidget(spnTop);
    form->addRow(tr_("Left, top (mm):"), pos);
    auto* size = new QHBoxLayout;
    size->addWidget(spnWidth);
    size->addWidget(spnHeight);
    form->addRow(tr_("Width, height (mm):"), size);
    cboFont = new QFontComboBox(page);
    cboFont->setObjectName(QStringLiteral("cboFont"));
    form->addRow(tr_("Font:"), cboFont);
    spnFontSize = spin("spnFontSize", 1, 400, 0.5);
    chkBold = check("chkBold", "Bold");
    chkItalic = check("chkItalic", "Italic");
    chkUnderline = check("chkUnderline", "Underline");
    auto* style = new QHBoxLayout;
    style->addWidget(spnFontSize);
    style->addWidget(chkBold);
    style->addWidget(chkItalic);
    style->addWidget(chkUnderline);
    form->addRow(tr_("Size (pt):"), style);
    btnColor = colorButton("btnColor");
    form->addRow(tr_("Text colour:"), btnColor);
    chkFill = check("chkFill", "Fill");
    btnFill = colorButton("btnFill");
    auto* fill = new QHBoxLayout;
    fill->addWidget(chkFill);
    fill->addWidget(btnFill, 1);
    form->addRow(tr_("Background:"), fill);
    edtFillExpression = new QLineEdit(page);
    edtFillExpression->setObjectName(QStringLiteral("edtFillExpression"));
    edtFillExpression->setPlaceholderText(QStringLiteral("CellColor(Mo)"));
    form->addRow(tr_("Fill expression:"), edtFillExpression);
    chkFrameLeft = check("chkFrameLeft", "Left");
    chkFrameTop = check("chkFrameTop", "Top");
    chkFrameRight = check("chkFrameRight", "Right");
    chkFrameBottom = check("chkFrameBottom", "Bottom");
    auto* sides = new QHBoxLayout;
    for (QCheckBox* c : {chkFrameLeft, chkFrameTop, chkFrameRight, chkFrameBottom}) sides->addWidget(c);
    form->addRow(tr_("Frame:"), sides);
    spnFrameWidth = spin("spnFrameWidth", 0, 10, 0.1, 2);
    btnFrameColor = colorButton("btnFrameColor");
    auto* frame = new QHBoxLayout;
    frame->addWidget(spnFrameWidth);
    frame->addWidget(btnFrameColor, 1);
    form->addRow(tr_("Frame width, colour:"), frame);
    cboAlign = new QComboBox(page);
    cboAlign->setObjectName(QStringLiteral("cboAlign"));
    cboAlign->addItems({tr_("Left"), tr_("Center"), tr_("Right")});
    cboVAlign = new QComboBox(page);
    cboVAlign->setObjectName(QStringLiteral("cboVAlign"));
    cboVAlign->addItems({tr_("Top"), tr_("Center"), tr_("Bottom")});
    auto* align = new QHBoxLayout;
    align->addWidget(cboAlign);
    align->addWidget(cboVAlign);
    form->addRow(tr_("Alignment:"), align);
    chkWordWrap = check("chkWordWrap", "Word wrap");
    chkStretch = check("chkStretch", "Stretch to fit the text");
    form->addRow(QString(), chkWordWrap);
    form->addRow(QString(), chkStretch);
    spnPadding = spin("spnPadding", 0, 50, 0.1, 2);
    form->addRow(tr_("Padding (mm):"), spnPadding);

    connect(memText, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = memText->toPlainText();
        editObjects(tr_("Edit text"), MergeText, [&](ReportObject& o) { o.text = text; });
    });
    // A name is taken when editing ends, not letter by letter, and is trimmed first. The text box
    // above differs: there each keystroke is an edit, so the page follows the typing.
    connect(edtName, &QLineEdit::editingFinished, this, [this] {
        const QString name = edtName->text().trimmed();
        editObjects(tr_("Rename"), MergeName, [&](ReportObject& o) { o.name = name; });
    });
    const std::pair<QDoubleSpinBox*, int> rectSpins[] = {
        {spnLeft, MergeLeft}, {spnTop, MergeTop}, {spnWidth, MergeWidth}, {spnHeight, MergeHeight}};
    for (const auto& [s, key] : rectSpins) {
        // Plain copies, since the lambda needs to capture the key and cannot capture a structured
        // binding before C++20.
        QDoubleSpinBox* box = s;
        const int k = key;
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, k](double v) {
            editObjects(tr_("Position"), k, [&](ReportObject& o) {
                // moveLeft and moveTop shift the rectangle and keep its size, where setLeft would
                // stretch it; setWidth and setHeight keep the top-left corner. With several
                // objects selected, all get the same value, so setting Left lines them up instead
                // of shifting them equally.
                if (k == MergeLeft) o.rect.moveLeft(v);
                if (k == MergeTop) o.rect.moveTop(v);
                if (k == MergeWidth) o.rect.setWidth(v);
                if (k == MergeHeight) o.rect.setHeight(v);
            });
        });
    }
    connect(cboFont, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        editObjects(tr_("Font"), 0, [&](ReportObject& o) { o.fontFamily = f.family(); });
    });
    connect(spnFontSize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObjects(tr_("Font size"), MergeFontSize, [&](ReportObject& o) { o.fontSize = v; });
    });
    // One handler serves five boxes: the table pairs each box with the member it switches, and the
    // lambda writes through that member pointer.
    const std::pair<QCheckBox*, bool ReportObject::*> flags[] = {{chkBold, &ReportObject::bold},
                                                                 {chkItalic, &ReportObject::italic},
                                                                 {chkUnderline, &ReportObject::underline},
                                                                 {chkWordWrap, &ReportObject::wordWrap},
                                                                 {chkStretch, &ReportObject::stretch}};
    for (const auto& [box, member] : flags) {
        auto m = member;
        connect(box, &QCheckBox::toggled, this, [this, m](bool on) {
            editObjects(tr_("Style"), 0, [&](ReportObject& o) { o.*m = on; });
        });
    }
    const std::pair<QCheckBox*, FrameSide> frameBoxes[] = {{chkFrameLeft, FrameSide::Left},
                                                           {chkFrameTop, FrameSide::Top},
                                                           {chkFrameRight, FrameSide::Right},
                                                           {chkFrameBottom, FrameSide::Bottom}};
    for (const auto& [box, side] : frameBoxes) {
        const int bit = int(side);
        connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
            // Sets or clears just this side's bit, so the other sides keep their frames, for each
            // selected object separately.
            editObjects(tr_("Frame"), 0, [&](ReportObject& o) { o.frame = on ? (o.frame | bit) : (o.frame & ~bit); });
        });
    }
    connect(spnFrameWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObjects(tr_("Frame width"), MergeFrameWidth, [&](ReportObject& o) { o.frameWidth = v; });
    });
    connect(spnPadding, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObjects(tr_("Padding"), MergePadding, [&](ReportObject& o) { o.padding = v; });
    });
    connect(chkFill, &QCheckBox::toggled, this, [this](bool on) {
        editObjects(tr_("Fill"), 0, [&](ReportObject& o) {
            // No background is stored as an invalid colour, not as white. Ticking the box gives
            // light grey only to objects without a fill; in a mixed selection those that already
            // have a colour keep it.
            if (!on) o.fill = QColor();
            else if (!o.fill.isValid()) o.fill = QColor(0xee, 0xee, 0xee);
        });
    });
    connect(edtFillExpression, &QLineEdit::editingFinished, this, [this] {
        const QString e = edtFillExpression->text().trimmed();
        editObjects(tr_("Fill expression"), MergeFillExpression, [&](ReportObject& o) { o.fillExpression = e; });
    });
    connect(btnColor, &QPushButton::clicked, this, [this] { chooseColor(0); });
    connect(btnFill, &QPushButton::clicked, this, [this] { chooseColor(1); });
    connect(btnFrameColor, &QPushButton::clicked, this, [this] { chooseColor(2); });
    connect(cboAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        static const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        // Replaces the horizontal part and keeps the vertical one, as cboVAlign does the other way
        // round. The bound maps an index of -1, which a combo box reports when nothing is current,
        // to the first entry.
        editObjects(tr_("Alignment"), 0, [&](ReportObject& o) { o.align = (o.align & Qt::AlignVertical_Mask) | h[qBound(0, i, 2)]; });
    });
    connect(cboVAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        static const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
        editObjects(tr_("Alignment"), 0, [&](ReportObject& o) { o.align = (o.align & Qt::AlignHorizontal_Mask) | v[qBound(0, i, 2)]; });
    });
    return page;
}

QWidget* TfrmReportDesigner::buildBandPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pgBand"));
    auto* form = new QFormLayout(page);
    form->addRow(new QLabel(QStringLiteral("<b>") + tr_("Band") + QStringLiteral("</b>"), page));
    cboBandType = new QComboBox(page);
    cboBandType->setObjectName(QStringLiteral("cboBandType"));
    for (BandType t : {BandType::ReportTitle, BandType::PageHeader, BandType::GroupHeader, BandType::MasterData,
                       BandType::GroupFooter, BandType::Summary, BandType::PageFooter})
        cboBandType->addItem(BandTypeName(t), int(t));
    form->addRow(tr_("Kind:"), cboBandType);
    spnBandHeight = new QDoubleSpinBox(page);
    spnBandHeight->setObjectName(QStringLiteral("spnBandHeight"));
    spnBandHeight->setRange(0, 2000);
    spnBandHeight->setDecimals(1);
    spnBandHeight->setSingleStep(0.5);
    spnBandHeight->setKeyboardTracking(false);
    form->addRow(tr_("Height (mm):"), spnBandHeight);
    edtCondition = new QLineEdit(page);
    edtCondition->setObjectName(QStringLiteral("edtCondition"));
    edtCondition->setPlaceholderText(QStringLiteral("Class"));
    form->addRow(tr_("Group condition:"), edtCondition);
    chkNewPage = new QCheckBox(tr_("Each group on a new page"), page);
    chkNewPage->setObjectName(QStringLiteral("chkNewPage"));
    form->addRow(QString(), chkNewPage);
    cboDataset = new QComboBox(page);
    cboDataset->setObjectName(QStringLiteral("cboDataset"));
    cboDataset->addItems({QLatin1String(ReportDataset1), QLatin1String(ReportDataset2)});
    form->addRow(tr_("Dataset:"), cboDataset);
    auto* hint = new QLabel(tr_("frxDBDataset1: the rows of the report's SQL (or the timetables of a schedule "
                                "report). frxDBDataset2: the general query (the report card's grades)."),
                            page);
    hint->setWordWrap(true);
    form->addRow(hint);

    connect(cboBandType, &QComboBox::currentIndexChanged, this, [this] {
        const auto type = BandType(cboBandType->currentData().toInt());
        editBand(tr_("Band kind"), 0, [&](ReportBand& b) {
            b.type = type;
            // A band turned into a group header must have a condition, as the handler of
            // edtCondition also demands. The constant 1 has the same value on each row, so it
            // serves until the user types a real one.
            if (type == BandType::GroupHeader && b.condition.trimmed().isEmpty()) b.condition = QStringLiteral("1");
        });
    });
    connect(spnBandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editBand(tr_("Band height"), MergeBandHeight, [&](ReportBand& b) { b.height = v; });
    });
    connect(edtCondition, &QLineEdit::editingFinished, this, [this] {
        const QString c = edtCondition->text().trimmed();
        const QList<ReportPlace> sel = selection();
        if (sel.size() == 1 && sel.first().isBand()) {
            const ReportBand* b = m_design.band(sel.first().band);
            // An empty condition on a group header is refused and the old one put back, without
            // running this handler again. Other kinds of band may have an empty condition.
            if (b && b->type == BandType::GroupHeader && c.isEmpty()) {
                MsgBox(tr_("A group header needs a condition (an expression such as Class)."), MsgIcon::Warning);
                setQuietly(edtCondition, b->condition, &QLineEdit::setText);
                return;
            }
        }
        editBand(tr_("Group condition"), MergeCondition, [&](ReportBand& b) { b.condition = c; });
    });
    connect(chkNewPage, &QCheckBox::toggled, this, [this](bool on) {
        editBand(tr_("New page"), 0, [&](ReportBand& b) { b.newPage = on; });
    });
    connect(cboDataset, &QComboBox::currentTextChanged, this, [this](const QString& d) {
        editBand(tr_("Dataset"), 0, [&](ReportBand& b) { b.dataset = d; });
    });
    return page;
}

QWidget* TfrmReportDesigner::buildPagePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pgPage"));
    auto* form = new QFormLayout(page);
    form->addRow(new QLabel(QStringLiteral("<b>") + tr_("Report and page") + QStringLiteral("</b>"), page));
    edtTitle = new QLineEdit(page);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    form->addRow(tr_("Title:"), edtTitle);
    edtDescription = new QLineEdit(page);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    form->addRow(tr_("Description:"), edtDescription);
    cboPageSize = new QComboBox(page);
    cboPageSize->setObjectName(QStringLiteral("cboPageSize"));
    cboPageSize->addItems({QStringLiteral("Default"), QStringLiteral("A4"), QStringLiteral("Letter"),
                           QStringLiteral("Legal"), QStringLiteral("A5"), QStringLiteral("Custom")});
    form->addRow(tr_("Paper:"), cboPageSize);
    auto spin = [page](const char* name, double min, double max) {
        auto* s = new QDoubleSpinBox(page);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        s->setDecimals(1);
        s->setKeyboardTracking(false);
        return s;
    };
    spnPageWidth = spin("spnPageWidth", 50, 2000);
    spnPageHeight = spin("spnPageHeight", 50, 2000);
    auto* custom = new QHBoxLayout;
    custom->addWidget(spnPageWidth);
    custom->addWidget(spnPageHeight);
    form->addRow(tr_("Custom size (mm):"), custom);
    cboOrientation = new QComboBox(page);
    cboOrientation->setObjectName(QStringLiteral("cboOrientation"));
    cboOrientation->addItems({tr_("Portrait"), tr_("Landscape")});
    form->addRow(tr_("Orientation:"), cboOrientation);
    spnMarginLeft = spin("spnMarginLeft", 0, 100);
    spnMarginTop = spin("spnMarginTop", 0, 100);
    spnMarginRight = spin("spnMarginRight", 0, 100);
    spnMarginBottom = spin("spnMarginBottom", 0, 100);
    auto* m1 = new QHBoxLayout;
    m1->addWidget(spnMarginLeft);
    m1->addWidget(spnMarginRight);
    form->addRow(tr_("Margins left, right:"), m1);
    auto* m2 = new QHBoxLayout;
    m2->addWidget(spnMarginTop);
    m2->addWidget(spnMarginBottom);
    form->addRow(tr_("Margins top, bottom:"), m2);
    auto* hint = new QLabel(tr_("Click a band or a text object to edit it; click the grey outside the bands for "
                                "the page."),
                            page);
    hint->setWordWrap(true);
    form->addRow(hint);

    connect(edtTitle, &QLineEdit::editingFinished, this, [this] {
        const QString v = edtTitle->text();
        editPage(tr_("Title"), MergeTitle, [&](ReportTemplate& t) { t.title = v; });
    });
    connect(edtDescription, &QLineEdit::editingFinished, this, [this] {
        const QString v = edtDescription->text();
        editPage(tr_("Description"), MergeDescription, [&](ReportTemplate& t) { t.description = v; });
    });
    connect(cboPageSize, &QComboBox::currentTextChanged, this, [this](const QString& size) {
        editPage(tr_("Paper"), 0, [&](ReportTemplate& t) {
            // On the switch to Custom the current paper becomes the starting size. It must be
            // measured before t.page.size is overwritten below, because the measurement depends on
            // it. Choosing Custom while already on it leaves the size alone.
            if (size == QLatin1String("Custom") && t.page.size != size) {
                const QSizeF now = ReportPageSizeMm(t.page);
                // Width and height are stored as for portrait, so landscape is turned back: A4
                // landscape, measured as 297 by 210, is stored as 210 by 297.
                t.page.width = t.page.landscape ? now.height() : now.width();
                t.page.height = t.page.landscape ? now.width() : now.height();
            }
            t.page.size = size;
        });
    });
    connect(spnPageWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editPage(tr_("Paper width"), MergePageWidth, [&](ReportTemplate& t) { t.page.width = v; });
    });
    connect(spnPageHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editPage(tr_("Paper height"), MergePageHeight, [&](ReportTemplate& t) { t.page.height = v; });
    });
    connect(cboOrientation, &QComboBox::currentIndexChanged, this, [this](int i) {
        editPage(tr_("Orientation"), 0, [&](ReportTemplate& t) { t.page.landscape = i == 1; });
    });
    const std::pair<QDoubleSpinBox*, double ReportPage::*> margins[] = {{spnMarginLeft, &ReportPage::left},
                                                                        {spnMarginTop, &ReportPage::top},
                                                                        {spnMarginRight, &ReportPage::right},
                                                                        {spnMarginBottom, &ReportPage::bottom}};
    for (const auto& [box, member] : margins) {
        auto m = member;
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, m](double v) {
            // All four margins go under one key, unlike width and height of the paper, which have
            // a key each.
            editPage(tr_("Margins"), MergeMargin, [&](ReportTemplate& t) { t.page.*m = v; });
        });
    }
    return page;
}

// --- documents

bool TfrmReportDesigner::newReport() {
    // Returns false, with nothing changed, if the user cancels or the save of the old report does
    // not succeed.
    if (!askToSave()) return false;
    ReportTemplate t;
    t.title = tr_("New Report");
    t.setVariable(QStringLiteral("SQL"), QString());
    t.setVariable(QStringLiteral("Schedule"), false);
    // The printable width between the margins. The title spans all of it; the page number takes
    // the right half, so with 190 mm it starts at 95 and its right-aligned text ends at the
    // margin.
    const double width = ReportPageSizeMm(t.page).width() - t.page.left - t.page.right;
    ReportBand header;
    header.type = BandType::PageHeader;
    header.height = 12;
    ReportObject title;
    title.name = QStringLiteral("Memo1");
    title.rect = QRectF(0, 0, width, 8);
    title.text = t.title;
    title.fontSize = 14;
    title.bold = true;
    header.objects << title;
    ReportBand rows;
    rows.type = BandType::MasterData;
    rows.dataset = QLatin1String(ReportDataset1);
    rows.height = 6;
    ReportBand footer;
    footer.type = BandType::PageFooter;
    footer.height = 8;
    ReportObject number;
    number.name = QStringLiteral("Memo2");
    number.rect = QRectF(width / 2, 2, width / 2, 5);
    number.text = QStringLiteral("Page [#Page] of [#Pages]");
    number.fontSize = 8;
    number.align = Qt::AlignRight | Qt::AlignTop;
    footer.objects << number;
    t.bands << header << rows << footer;
    // Without a file name the first save has to ask for one through saveAs.
    m_file.clear();
    m_design.reset(t);
    // The cached sample belongs to the report that was just replaced. The rebuild follows directly
    // rather than being queued, so the scene and the panel match the new report when this returns.
    m_sampleKey.clear();
    rebuildNow();
    refreshFields();
    updateTitle();
    return true;
}

// Replaces the current report without asking about unsaved changes, so the caller must call
// askToSave first where there can be any.
bool TfrmReportDesigner::openFile(const QString& file) {
    try {
        ReportTemplate t = LoadReportTemplate(file);
        // Reached only when loading has worked. An unreadable file throws before this, and the
        // current report with its file name stays as it was.
        m_file = QFileInfo(file).absoluteFilePath();
        m_design.reset(t);
    } catch (const ReportTemplateError& e) {
        MsgBox(e.message(), MsgIcon::Warning);
        return false;
    }
    m_sampleKey.clear();
    rebuildNow();
    refreshFields();
    updateTitle();
    return true;
}

bool TfrmReportDesigner::save() {
    if (m_file.isEmpty()) return saveAs();
    return saveTo(m_file);
}

bool TfrmReportDesigner::saveAs() {
    QString file;
    if (chooseFile) {
        file = chooseFile(this, false);
    } else {
        QFileDialog dialog(this, tr_("Save Report As"), m_file.isEmpty() ? m_config.ReportsPath : m_file);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("Custom Report (*.fr3)"), QStringLiteral("Any File (*)")});
        dialog.setDefaultSuffix(QStringLiteral("fr3"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) file = dialog.selectedFiles().first();
    }
    // Cancelling ends here as false, which passes through askToSave and so also stops the closing,
    // opening or new report that asked for the save.
    if (file.trimmed().isEmpty()) return false;
    return saveTo(ReportFileFor(m_config.ReportsPath, file));
}

bool TfrmReportDesigner::saveTo(const QString& file) {
    // The check returns the reason for refusing the name, or an empty text to go on. It looks at
    // the target, the file opened before and whether the user is an administrator, and comes
    // before anything is written.
    if (const QString why = ReportSaveNameProblem(file, m_file, CurrentRights().administrator); !why.isEmpty()) {
        MsgBox(tr_(why.toUtf8().constData()), MsgIcon::Warning);
        return false;
    }
    try {
        SaveReportTemplate(m_design.report(), file);
    } catch (const ReportTemplateError& e) {
        MsgBox(e.message(), MsgIcon::Warning);
        return false;
    }
    // Name and clean mark change only after the file has been written, so a failed save leaves the
    // report under its old name and still marked as changed.
    m_file = QFileInfo(file).absoluteFilePath();
    m_design.undoStack()->setClean();
    // Needed besides the cleanChanged signal: saving an unchanged report under another name leaves
    // the stack clean all along, so no signal comes, yet the title must show the new name.
    updateTitle();
    return true;
}

// True means the caller may discard the current report. Nothing to save and No give true, Yes
// gives whatever the save returned, and Cancel gives false.
bool TfrmReportDesigner::askToSave() {
    if (!m_design.modified()) return true;
    const QString name = m_file.isEmpty() ? tr_("New Report") : QFileInfo(m_file).completeBaseName();
    const int answer = ConfirmBox(tr_("Save the changes to the report") + QLatin1Char(' ') + name + QLatin1Char('?'),
                                  BtnYesNoCancel);
    if (answer == BtnYes) return save();
    return answer == BtnNo;
}

void TfrmReportDesigner::updateTitle() {
    const QString name = m_file.isEmpty() ? tr_("New Report") : QDir::toNativeSeparators(m_file);
    setWindowTitle(tr_("Report Designer") + QStringLiteral(" - ") + name + (m_design.modified() ? QStringLiteral(" *") : QString()));
}

void TfrmReportDesigner::reject() {
    if (!askToSave()) return;
    // After the answer No the stack would still count as modified; marking it clean keeps a
    // further call of reject() from asking again.
    m_design.undoStack()->setClean();
    QDialog::reject();
}

// --- the scene

double TfrmReportDesigner::snap(double mm) const {
    if (m_grid <= 0 || (QApplication::keyboardModifiers() & Qt::AltModifier)) return std::round(mm * 10) / 10;
    return std::round(mm / m_grid) * m_grid;
}

void TfrmReportDesigner::setGridMm(double mm) {
    m_grid = qMax(0.0, mm);
    m_scene->update();
}

// The design's callback. It only queues work: the rebuild runs once control is back in the event
// loop, and the preview after its pause. Editing methods rely on this, since some of them set
// m_pendingSelection only after the change.
void TfrmReportDesigner::changed() {
    scheduleRebuild();
    if (chkLivePreview && chkLivePreview->isChecked()) m_liveTimer->start();
    updateTitle();
}

void TfrmReportDesigner::scheduleRebuild() {
    // Several changes within one event share a single rebuild.
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    // Not at once: an item that committed its own move is still handling its mouse event.
    QTimer::singleShot(0, this, [this] {
        // A direct rebuildNow in the meantime has cleared the flag, and the late shot then does
        // nothing.
        if (m_rebuildPending) rebuildNow();
    });
}

void TfrmReportDesigner::rebuildNow() {
    m_rebuildPending = false;
    rebuildScene();
}

// The scene position of a band's area, below its caption, as the last rebuild laid it out. A band
// that the rebuild did not know falls back to the top margin.
QPointF TfrmReportDesigner::bandOrigin(int band) const {
    const ReportPage& p = m_design.report().page;
    return {p.left, m_bandTops.value(band, p.top)};
}

void TfrmReportDesigner::rebuildScene() {
    // An edit that knows what should be selected afterwards, such as a newly added object, has
    // left it in m_pendingSelection. Otherwise the present selection is read, which must happen
    // before the items are deleted.
    QList<ReportPlace> keep = m_pendingSelection.isEmpty() ? selection() : m_pendingSelection;
    m_pendingSelection.clear();
    m_inRebuild = true;
    {
        // Deleting selected items would make the scene report selection changes halfway through,
        // while no valid items exist.
        const QSignalBlocker block(m_scene);
        m_scene->clear();
    }
    const ReportTemplate& t = m_design.report();
    const QSizeF paper = ReportPageSizeMm(t.page);
    const double width = qMax(10.0, paper.width() - t.page.left - t.page.right);
    // Here y is the top of a band's area, with its caption above. With a top margin of 10 the
    // first area starts at 15; if that band is 12 mm high, the next starts at 15 + 12 + 2 + 5 =
    // 34, its caption filling 29 to 34.
    double y = t.page.top + CaptionMm;
    m_bandTops.clear();
    for (int i = 0; i < t.bands.size(); ++i) {
        auto* band = new TBandItem(*this, i, width, t.bands[i].height);
        band->setPos(t.page.left, y);
        m_scene->addItem(band);
        m_bandTops << y;
        // The object's item belongs to the band's item as its child and is deleted with it, so it
        // needs no addItem of its own.
        for (int j = 0; j < t.bands[i].objects.size(); ++j) new TTextItem(*this, {i, j}, band);
        y += t.bands[i].height + BandGapMm + CaptionMm;
    }
    // After the loop y already includes the caption of a band that does not follow, hence the
    // subtraction. The sheet grows past its real height when captions, gaps and bands need more
    // room, so all bands can be reached.
    const double height = qMax(paper.height(), y - CaptionMm + t.page.bottom);
    m_scene->paper = QRectF(0, 0, paper.width(), height);
    // Margin guides.
    QPen guide(QColor(0xc0, 0xc8, 0xe0), 0, Qt::DashLine);
    guide.setCosmetic(true);
    auto* margins = m_scene->addRect(QRectF(t.page.left, t.page.top, width, height - t.page.top - t.page.bottom), guide);
    margins->setZValue(-1);
    // The guides lie behind the bands and take no clicks, so a click between the bands still lands
    // on the empty page and brings up the page's properties.
    margins->setAcceptedMouseButtons(Qt::NoButton);
    m_scene->setSceneRect(m_scene->paper.adjusted(-8, -8, 8, 8));
    m_inRebuild = false;
    // Only after the flag is down, as selectionChanged ignores calls during a rebuild. Places that
    // no longer exist find no item and are dropped.
    select(keep);
    showProperties();
}

// Finds the current item of a place, or null if the scene has none. The result must not be kept,
// because the next rebuild deletes it.
QGraphicsItem* TfrmReportDesigner::itemAt(ReportPlace place) const {
    for (QGraphicsItem* item : m_scene->items()) {
        if (auto* t = dynamic_cast<TTextItem*>(item); t && place.isObject() && t->place() == place) return t;
        if (auto* b = dynamic_cast<TBandItem*>(item); b && place.isBand() && b->band() == place.band) return b;
    }
    return nullptr;
}

// The selection as places of one kind: all selected text objects, or else at most one band. If a
// rubber band catches both, the objects win. Callers depend on this when they test only the first
// entry to learn the kind.
QList<ReportPlace> TfrmReportDesigner::selection() const {
    QList<ReportPlace> objects, bands;
    for (QGraphicsItem* item : m_scene->selectedItems()) {
        if (auto* t = dynamic_cast<TTextItem*>(item)) objects << t->place();
        else if (auto* b = dynamic_cast<TBandItem*>(item)) bands << ReportPlace{b->band(), -1};
    }
    auto order = [](const ReportPlace& a, const ReportPlace& b) {
        return a.band != b.band ? a.band < b.band : a.object < b.object;
    };
    // The scene gives its selected items in no fixed order. Sorting makes the first entry, whose
    // values the panel shows, the lowest object of the topmost band.
    std::sort(objects.begin(), objects.end(), order);
    if (!objects.isEmpty()) return objects;
    return bands.mid(0, 1);
}

void TfrmReportDesigner::select(const QList<ReportPlace>& places) {
    {
        // Held back so that the panel is filled once at the end and not for each item that
        // changes.
        const QSignalBlocker block(m_scene);
        m_scene->clearSelection();
        for (const ReportPlace& p : places)
            if (QGraphicsItem* item = itemAt(p)) item->setSelected(true);
    }
    selectionChanged();
}

void TfrmReportDesigner::selectionChanged() {
    if (m_inRebuild) return;
    ++m_generation; // typing into another object's properties is another undo step
    showProperties();
}

// Fills the panel from the template and enables what the selection allows. It runs after each
// rebuild and selection change, so it must neither start an edit nor disturb a box the user is
// typing in.
void TfrmReportDesigner::showProperties() {
    const QList<ReportPlace> sel = selection();
    m_populating = true;
    const ReportTemplate& t = m_design.report();
    // The data side follows the template too (undo of an SQL edit).
    if (memSQL->toPlainText() != t.variable(QStringLiteral("SQL")).toString())
        setQuietly(memSQL, t.variable(QStringLiteral("SQL")).toString(), &QPlainTextEdit::setPlainText);
    setQuietly(chkSchedule, t.isSchedule(), &QCheckBox::setChecked);
    Delete1->setEnabled(!sel.isEmpty());
    RemoveBand1->setEnabled(sel.size() == 1 && sel.first().isBand());
    AddText1->setEnabled(!t.bands.isEmpty());
    if (!sel.isEmpty() && sel.first().isObject()) {
        pgProperties->setCurrentIndex(2);
        const ReportObject& o = *m_design.object(sel.first());
        // Text is set only when it differs. Each keystroke in the text box leads to a rebuild and
        // back here, and setting the same text again would move the cursor away from where the
        // user is typing.
        if (edtName->text() != o.name) setQuietly(edtName, o.name, &QLineEdit::setText);
        if (memText->toPlainText() != o.text) setQuietly(memText, o.text, &QPlainTextEdit::setPlainText);
        setQuietly(spnLeft, o.rect.left(), &QDoubleSpinBox::setValue);
        setQuietly(spnTop, o.rect.top(), &QDoubleSpinBox::setValue);
        setQuietly(spnWidth, o.rect.width(), &QDoubleSpinBox::setValue);
        setQuietly(spnHeight, o.rect.height(), &QDoubleSpinBox::setValue);
        setQuietly(cboFont, QFont(o.fontFamily), &QFontComboBox::setCurrentFont);
        setQuietly(spnFontSize, o.fontSize, &QDoubleSpinBox::setValue);
        setQuietly(chkBold, o.bold, &QCheckBox::setChecked);
        setQuietly(chkItalic, o.italic, &QCheckBox::setChecked);
        setQuietly(chkUnderline, o.underline, &QCheckBox::setChecked);
        setQuietly(chkWordWrap, o.wordWrap, &QCheckBox::setChecked);
        setQuietly(chkStretch, o.stretch, &QCheckBox::setChecked);
        setQuietly(chkFill, o.fill.isValid(), &QCheckBox::setChecked);
        setQuietly(chkFrameLeft, bool(o.frame & int(FrameSide::Left)), &QCheckBox::setChecked);
        setQuietly(chkFrameTop, bool(o.frame & int(FrameSide::Top)), &QCheckBox::setChecked);
        setQuietly(chkFrameRight, bool(o.frame & int(FrameSide::Right)), &QCheckBox::setChecked);
        setQuietly(chkFrameBottom, bool(o.frame & int(FrameSide::Bottom)), &QCheckBox::setChecked);
        setQuietly(spnFrameWidth, o.frameWidth, &QDoubleSpinBox::setValue);
        setQuietly(spnPadding, o.padding, &QDoubleSpinBox::setValue);
        if (edtFillExpression->text() != o.fillExpression)
            setQuietly(edtFillExpression, o.fillExpression, &QLineEdit::setText);
        // The numbers follow the order in which the entries were added: left, centre, right, and
        // top, centre, bottom below. Alignment without a matching flag shows as the first entry.
        setQuietly(cboAlign, (o.align & Qt::AlignHCenter) ? 1 : (o.align & Qt::AlignRight) ? 2 : 0, &QComboBox::setCurrentIndex);
        setQuietly(cboVAlign, (o.align & Qt::AlignVCenter) ? 1 : (o.align & Qt::AlignBottom) ? 2 : 0, &QComboBox::setCurrentIndex);
        showColor(btnColor, o.color);
        showColor(btnFill, o.fill);
        showColor(btnFrameColor, o.frameColor);
        btnFill->setEnabled(o.fill.isValid());
        // Several selected: the panel shows the first and changes all of them.
        for (QWidget* w : {static_cast<QWidget*>(edtName), static_cast<QWidget*>(memText)}) w->setEnabled(sel.size() == 1);
    } else if (!sel.isEmpty() && sel.first().isBand()) {
        pgProperties->setCurrentIndex(1);
        const ReportBand& b = *m_design.band(sel.first().band);
        setQuietly(cboBandType, cboBandType->findData(int(b.type)), &QComboBox::setCurrentIndex);
        setQuietly(spnBandHeight, b.height, &QDoubleSpinBox::setValue);
        if (edtCondition->text() != b.condition) setQuietly(edtCondition, b.condition, &QLineEdit::setText);
        setQuietly(chkNewPage, b.newPage, &QCheckBox::setChecked);
        setQuietly(cboDataset, b.dataset, &QComboBox::setCurrentText);
        // Condition and page break have a meaning for group headers only, and the dataset for
        // master data only; the values of other kinds are still shown, but cannot be changed.
        edtCondition->setEnabled(b.type == BandType::GroupHeader);
        chkNewPage->setEnabled(b.type == BandType::GroupHeader);
        cboDataset->setEnabled(b.type == BandType::MasterData);
    } else {
        pgProperties->setCurrentIndex(0);
        if (edtTitle->text() != t.title) setQuietly(edtTitle, t.title, &QLineEdit::setText);
        if (edtDescription->text() != t.description)
            setQuietly(edtDescription, t.description, &QLineEdit::setText);
        setQuietly(cboPageSize, t.page.size, &QComboBox::setCurrentText);
        setQuietly(cboOrientation, t.page.landscape ? 1 : 0, &QComboBox::setCurrentIndex);
        setQuietly(spnPageWidth, t.page.width, &QDoubleSpinBox::setValue);
        setQuietly(spnPageHeight, t.page.height, &QDoubleSpinBox::setValue);
        // The stored width and height apply to Custom paper only; the named sizes do not use them.
        spnPageWidth->setEnabled(t.page.size == QLatin1String("Custom"));
        spnPageHeight->setEnabled(t.page.size == QLatin1String("Custom"));
        setQuietly(spnMarginLeft, t.page.left, &QDoubleSpinBox::setValue);
        setQuietly(spnMarginTop, t.page.top, &QDoubleSpinBox::setValue);
        setQuietly(spnMarginRight, t.page.right, &QDoubleSpinBox::setValue);
        setQuietly(spnMarginBottom, t.page.bottom, &QDoubleSpinBox::setValue);
    }
    m_populating = false;
}

// --- edits

void TfrmReportDesigner::editObjects(const QString& text, int mergeKey, const std::function<void(ReportObject&)>& change) {
    if (m_populating) return;
    const QList<ReportPlace> sel = selection();
    if (sel.isEmpty() || !sel.first().isObject()) return;
    m_pendingSelection = sel;
    // Gives the key a range per selection generation: in generation 3 MergeText is 3100, in
    // generation 4 it is 4100, so the two cannot be equal. The modulo keeps the sum below 100
    // million, well within an int. Key 0 stays 0.
    if (mergeKey) mergeKey += 1000 * (m_generation % 100000);
    if (!m_design.edit(text, [&](ReportTemplate& t) {
            for (const ReportPlace& p : sel)
                if (p.band < t.bands.size() && p.object < t.bands[p.band].objects.size())
                    change(t.bands[p.band].objects[p.object]);
        }, mergeKey))
        m_pendingSelection.clear();
}

void TfrmReportDesigner::editBand(const QString& text, int mergeKey, const std::function<void(ReportBand&)>& change) {
    if (m_populating) return;
    const QList<ReportPlace> sel = selection();
    // Needs exactly one band, which is also all that selection() gives for bands.
    if (sel.size() != 1 || !sel.first().isBand()) return;
    const int index = sel.first().band;
    m_pendingSelection = sel;
    if (mergeKey) mergeKey += 1000 * (m_generation % 100000);
    if (!m_design.edit(text, [&](ReportTemplate& t) {
            if (index < t.bands.size()) change(t.bands[index]);
        }, mergeKey))
        m_pendingSelection.clear();
}

// Needs no selection, as it changes the report or page as a whole. The key goes through as it is,
// without a generation.
void TfrmReportDesigner::editPage(const QString& text, int mergeKey, const std::function<void(ReportTemplate&)>& change) {
    if (m_populating) return;
    m_design.edit(text, change, mergeKey);
}

// The number picks the colour: 0 for the text, 1 for the fill, 2 for the frame. The dialog starts
// from the first selected object, or from white if that has none, and the chosen colour goes to
// all selected objects.
void TfrmReportDesigner::chooseColor(int which) {
    const QList<ReportPlace> sel = selection();
    if (sel.isEmpty() || !sel.first().isObject()) return;
    const ReportObject& o = *m_design.object(sel.first());
    const QColor now = which == 0 ? o.color : which == 1 ? o.fill : o.frameColor;
    const QColor c = QColorDialog::getColor(now.isValid() ? now : QColor(Qt::white), this, tr_("Colour"));
    // An invalid colour means the dialog was cancelled.
    if (!c.isValid()) return;
    editObjects(tr_("Colour"), 0, [&](ReportObject& x) {
        if (which == 0) x.color = c;
        else if (which == 1) x.fill = c;
        else x.frameColor = c;
    });
}

// Puts the new text on the band of the selection. With nothing selected it goes to the last master
// data band, failing that to the first band, and a report without bands gets none.
void TfrmReportDesigner::addText() {
    const QList<ReportPlace> sel = selection();
    int band = sel.isEmpty() ? -1 : sel.first().band;
    if (band < 0) {
        for (int i = 0; i < m_design.report().bands.size(); ++i)
            if (m_design.report().bands[i].type == BandType::MasterData) band = i;
        if (band < 0 && !m_design.report().bands.isEmpty()) band = 0;
    }
    if (band < 0) return;
    ReportObject o;
    // As high as the band, but between 1 and 5 mm: a band of 6 mm gives 5, one of 3 mm gives 3 and
    // one of 0 gives 1.
    o.rect = QRectF(0, 0, 30, qMin(5.0, qMax(1.0, m_design.band(band)->height)));
    o.text = tr_("Text");
    o.fontSize = 9;
    // The place is known only after adding. Setting it now is early enough, because the rebuild
    // that reads it is queued and has not run yet.
    m_pendingSelection = {m_design.addObject(band, o)};
}

void TfrmReportDesigner::addBand(BandType type) {
    QString condition;
    // A new group header starts out grouping by the first listed field. If the list is empty, an
    // empty condition is handed over.
    if (type == BandType::GroupHeader && lstFields->count() > 0) condition = lstFields->item(0)->text();
    const int at = m_design.addBand(type, condition);
    m_pendingSelection = {ReportPlace{at, -1}};
}

void TfrmReportDesigner::deleteSelection() {
    const QList<ReportPlace> sel = selection();
    if (sel.isEmpty()) return;
    m_pendingSelection.clear();
    if (sel.first().isBand()) {
        const ReportBand* b = m_design.band(sel.first().band);
        // Only a band with texts on it is worth a question; an empty one goes at once.
        if (b && !b->objects.isEmpty() &&
            ConfirmBox(tr_("Remove the band and the texts on it?"), BtnYesNo) != BtnYes)
            return;
        m_design.removeBand(sel.first().band);
    } else {
        m_design.removeObjects(sel);
    }
}

void TfrmReportDesigner::nudge(double dx, double dy) {
    const QList<ReportPlace> sel = selection();
    if (sel.isEmpty() || !sel.first().isObject()) return;
    QList<QPair<ReportPlace, QRectF>> rects;
    // The new rectangles are worked out from the template before the edit. They are not snapped,
    // unlike in a drag: with a step of 2 mm an object at 3.3 goes to 5.3 and keeps its offset from
    // the grid.
    for (const ReportPlace& p : sel) rects.append({p, m_design.object(p)->rect.translated(dx, dy)});
    m_pendingSelection = sel;
    m_design.edit(tr_("Move"), [&](ReportTemplate& t) {
        for (const auto& [p, r] : rects) t.bands[p.band].objects[p.object].rect = r;
    }, MergeNudge);
}

bool TfrmReportDesigner::eventFilter(QObject* watched, QEvent* event) {
    // The arrow keys move the selected objects on the page (Shift: by 5 mm) instead of scrolling.
    if (watched == gvPage && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QList<ReportPlace> sel = selection();
        if (!sel.isEmpty() && sel.first().isObject()) {
            // One grid step, or half a millimetre with the grid off. Returning true below keeps
            // the view from scrolling too; with a band or nothing selected the keys scroll as
            // usual.
            const double step = (key->modifiers() & Qt::ShiftModifier) ? 5.0 : (m_grid > 0 ? m_grid : 0.5);
            switch (key->key()) {
            case Qt::Key_Left: nudge(-step, 0); return true;
            case Qt::Key_Right: nudge(step, 0); return true;
            case Qt::Key_Up: nudge(0, -step); return true;
            case Qt::Key_Down: nudge(0, step); return true;
            default: break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Writes positions and sizes that drags have left in the items back to the template, as one edit
// for all objects that moved. If none differs, no edit is made.
void TfrmReportDesigner::commitItemGeometry() {
    QList<QPair<ReportPlace, QRectF>> rects;
    for (QGraphicsItem* item : m_scene->items()) {
        auto* t = dynamic_cast<TTextItem*>(item);
        if (!t) continue;
        const ReportObject* o = m_design.object(t->place());
        if (!o) continue;
        const QRectF now = t->rectInBand();
        // Compared with a tolerance, since snapping multiplies and divides and may leave tiny
        // differences that are no move.
        if (std::abs(now.left() - o->rect.left()) > 1e-6 || std::abs(now.top() - o->rect.top()) > 1e-6 ||
            std::abs(now.width() - o->rect.width()) > 1e-6 || std::abs(now.height() - o->rect.height()) > 1e-6) {
            rects.append({t->place(), now});
        }
    }
    if (rects.isEmpty()) return;
    m_pendingSelection = selection();
    // This only chooses the name of the undo step. A handle changes one object, so several changed
    // rectangles must come from a move.
    const bool resized = rects.size() == 1 && rects.first().second.size() != m_design.object(rects.first().first)->rect.size();
    m_design.setObjectRects(rects, resized ? tr_("Resize") : tr_("Move"));
}

void TfrmReportDesigner::commitBandHeight(int band, double height) {
    m_pendingSelection = {ReportPlace{band, -1}};
    const ReportBand* b = m_design.band(band);
    if (b && std::abs(b->height - height) < 1e-6) {
        // The height is back where it began, so there is nothing to edit. The rebuild is still
        // wanted: it selects the band and replaces the item, whose own height may have strayed a
        // little.
        scheduleRebuild();
        return;
    }
    m_design.setBandHeight(band, height);
}

// Makes a text object that reads the field at the drop point, and selects it. The point is in
// scene millimetres; the answer names no band if the drop missed the bands or the field name is
// blank.
ReportPlace TfrmReportDesigner::dropField(const QString& field, const QPointF& scenePos) {
    const ReportTemplate& t = m_design.report();
    int band = -1;
    for (int i = 0; i < t.bands.size(); ++i) {
        const QPointF o = bandOrigin(i);
        // The caption counts as part of its band; the gap above the next caption belongs to none.
        // A drop on a caption has a negative local y, which the bounds below turn into 0.
        if (scenePos.y() >= o.y() - CaptionMm && scenePos.y() <= o.y() + t.bands[i].height) band = i;
    }
    if (band < 0 || field.trimmed().isEmpty()) return {};
    const QPointF local = scenePos - bandOrigin(band);
    const double bandHeight = t.bands[band].height;
    ReportObject o;
    o.text = fieldExpression(field);
    o.fontSize = 9;
    const double h = qMin(5.0, qMax(1.0, bandHeight));
    const double width = ReportPageSizeMm(t.page).width() - t.page.left - t.page.right;
    // Leaves at least 10 mm up to the right margin. With a printable width of 190 a drop at 185
    // goes to 180 and is 10 wide, while one at 100 gets the full 30. The inner qMax keeps the
    // upper bound from falling below 0 on a narrow page.
    const double x = qBound(0.0, snap(local.x()), qMax(0.0, width - 10));
    const double y = qBound(0.0, snap(local.y()), qMax(0.0, bandHeight - h));
    o.rect = QRectF(x, y, qMin(30.0, width - x), h);
    const ReportPlace made = m_design.addObject(band, o);
    m_pendingSelection = {made};
    return made;
}

// Lists the fields of the report's rows and returns whether they could be read. The list is
// emptied first, so after a failure it does not show fields of an older statement.
bool TfrmReportDesigner::refreshFields() {
    lstFields->clear();
    QStringList names;
    try {
        const BusyCursor busy;
        names = ReportFieldNames(m_dm.DB, m_design.report());
    } catch (const ReportRunError& e) {
        // A blank statement is the normal state of a new report, so it gets a hint on what to do
        // instead of an error.
        lblFields->setText(m_design.report().statement().trimmed().isEmpty()
                               ? tr_("Type the report's SELECT statement above to list its fields.")
                               : e.message());
        return false;
    }
    lstFields->addItems(names);
    lblFields->setText(QString::number(names.size()) + QLatin1Char(' ') + tr_("fields"));
    return true;
}

void TfrmReportDesigner::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    // The page's width fills the view when the window opens.
    QTimer::singleShot(0, this, [this] {
        // The 16 is the border of 8 mm that rebuildScene leaves on either side of the sheet. It is
        // done through a timer because the view has its final width only after the first layout.
        const double paper = m_scene->paper.width() + 16;
        const double available = gvPage->viewport()->width() - 4;
        // zoomBy multiplies, so the wanted zoom is divided by the present one. At 96 dpi a sheet
        // of 210 + 16 = 226 mm takes about 854 pixels at zoom 1; with 1281 pixels available the
        // zoom becomes about 1.5.
        if (paper > 0 && available > 100) zoomBy(available / (paper * logicalDpiX() / 25.4) / m_zoom);
    });
}

void TfrmReportDesigner::zoomBy(double factor) {
    m_zoom = qBound(0.25, m_zoom * factor, 6.0);
    if (ZoomIn1) ZoomIn1->setEnabled(m_zoom < 6.0);
    // Pixels per millimetre: at 96 dpi and zoom 1 about 3.78. With this scale the scene can be
    // laid out in millimetres, and items read it back from the view to size handles and tolerances
    // in pixels.
    const double ppm = logicalDpiX() / 25.4 * m_zoom;
    gvPage->setTransform(QTransform::fromScale(ppm, ppm));
    m_scene->update();
}

// Runs the whole report with the input of runInput, not the sample of the live preview. If reading
// or laying out fails, the message is shown and the designer stays open.
void TfrmReportDesigner::preview() {
    try {
        // A copy, so whatever preparing does to it stays out of the report being designed.
        ReportTemplate t = m_design.report();
        const ReportRunInput in = runInput();
        const BusyCursor busy;
        const ReportRunData data = PrepareReportData(t, m_dm.DB, in, nullptr);
        const PreparedReport pages = PrepareReport(t, data.datasets());
        if (showPreview) showPreview(pages);
        else ShowReportPreview(this, pages);
    } catch (const ReportRunError& e) {
        MsgBox(e.message(), MsgIcon::Warning);
    } catch (const ReportTemplateError& e) {
        MsgBox(e.message(), MsgIcon::Warning);
    } catch (const EngineError& e) {
        MsgBox(e.message(), MsgIcon::Warning);
    }
}

// Redraws the first page from a small set of rows kept in m_sample. Layout edits reuse those rows;
// only another statement, another schedule switch or a cleared key sends it back to the database.
void TfrmReportDesigner::updateLivePreview() {
    // It may have been called directly by the check box while a shot was still due, and that would
    // draw the same page twice.
    m_liveTimer->stop();
    if (!chkLivePreview->isChecked()) return;
    ReportTemplate t = m_design.report();
    const ReportRunInput in = runInput();
    try {
        // The control character keeps the two kinds of key apart: a plain statement that ends in S
        // cannot be taken for the same statement in a schedule report.
        const QString key = t.statement() + (t.isSchedule() ? QStringLiteral("\x01S") : QString());
        if (!m_sample || key != m_sampleKey) {
            // Dropped before reading, so if the read throws there is no sample and the next update
            // tries again, even though the key is already set.
            m_sample.reset();
            m_sampleKey = key;
            const BusyCursor busy;
            m_sample = std::make_unique<ReportRunData>(ReportPreviewSample(t, m_dm.DB, in));
        } else if (t.isSchedule() && !in.noLines) {
            // With reused rows ReportPreviewSample is not called, and t is a fresh copy without
            // the cell lines, so they are drawn into the copy here for the number of days in the
            // timetable.
            FrameScheduleCells(t, int(DayCodes(in.timetable.daysOfWeek).size()));
        }
        const PreparedReport pages = PrepareReport(t, m_sample->datasets());
        // Thrown to itself, so an empty result takes the same way to the label as the other
        // failures.
        if (pages.pageCount() == 0) throw ReportTemplateError(tr_("The report has no pages."));
        // The page is rendered to fit the label, at 200 pixels or more. With 400 pixels and a page
        // of 210 mm, or 8.27 inches, that makes about 48 dpi.
        const double width = qMax(200, lblLivePreview->width() - 12);
        const double dpi = width / (pages.pageSize.width() / 25.4);
        lblLivePreview->setPixmap(QPixmap::fromImage(RenderReportPage(pages, 0, dpi)));
        // Cleared only after the page has been drawn, so an empty message means the last completed
        // attempt worked.
        m_liveMessage.clear();
    } catch (const ReportRunError& e) {
        m_liveMessage = e.message();
    } catch (const ReportTemplateError& e) {
        m_liveMessage = e.message();
    } catch (const EngineError& e) {
        m_liveMessage = e.message();
    }
    if (!m_liveMessage.isEmpty()) {
        // A label holds either a picture or a text. The picture is emptied as well, since
        // livePreviewShown judges by it.
        lblLivePreview->setPixmap(QPixmap());
        lblLivePreview->setText(m_liveMessage);
    }
}

QString TfrmReportDesigner::livePreviewMessage() const {
    return m_liveMessage;
}

bool TfrmReportDesigner::livePreviewShown() const {
    return !lblLivePreview->pixmap().isNull();
}

// Opens the designer as a modal window and returns when it is closed. The input, if given, is
// handed over before the file is opened. If the file cannot be loaded, openFile has already told
// the user and no window appears.
void ShowReportDesigner(QWidget* parent, TDM& dm, TConfig& config, const QString& file, const ReportRunInput* input) {
    TfrmReportDesigner designer(dm, config, parent);
    if (input) designer.setRunInput(*input);
    if (!file.isEmpty() && !designer.openFile(file)) return;
    designer.exec();
}
