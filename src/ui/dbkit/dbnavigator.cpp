/*
 * Draws the record buttons in code and ties each one to an action on the table behind the data
 * source. A click goes through btnClick, which has pending input written first, runs the table
 * call with its errors shown, reports changed rows to the source, then refreshes the buttons and
 * emits clicked. updateButtons derives the enabled states from the table's state; it also runs on
 * the source's dataChanged, so the bar follows changes made by other controls. The Button values
 * index the hints, the names and m_buttons alike, so their order must match.
 */
#include "ui/dbkit/dbnavigator.h"

#include "ui/dbkit/datasource.h"
#include "ui/common/showerror.h"

#include "core/common/prompter.h"
#include "core/datastore/table.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

using qv::TTable;

namespace {

// The button pictures, drawn so that they need no image files.
QIcon navIcon(TDBNavigator::Button b, const QColor& ink) {
    // The picture is 32 by 32 while the constructor sets an icon size of 16 by 16, so a coordinate
    // here is twice its place on the button.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    // x0 is the upright base and x1 the tip, so swapping their order turns the arrow: tri(22, 10)
    // points left, tri(10, 22) points right.
    auto tri = [&](double x0, double x1) { // a triangle pointing from x0 to x1
        QPainterPath path;
        path.moveTo(x0, 7);
        path.lineTo(x1, 16);
        path.lineTo(x0, 25);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (b) {
    case TDBNavigator::nbFirst:
        p.drawLine(QPointF(8, 7), QPointF(8, 25));
        tri(24, 12);
        break;
    case TDBNavigator::nbPrior:
        tri(22, 10);
        break;
    case TDBNavigator::nbNext:
        tri(10, 22);
        break;
    case TDBNavigator::nbLast:
        tri(8, 20);
        p.drawLine(QPointF(24, 7), QPointF(24, 25));
        break;
    case TDBNavigator::nbInsert:
        p.drawLine(QPointF(16, 7), QPointF(16, 25));
        p.drawLine(QPointF(7, 16), QPointF(25, 16));
        break;
    case TDBNavigator::nbDelete:
        p.drawLine(QPointF(7, 16), QPointF(25, 16));
        break;
    case TDBNavigator::nbPost:
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(7, 17), QPointF(13, 23), QPointF(25, 9)}));
        break;
    case TDBNavigator::nbCancel:
        p.drawLine(QPointF(9, 9), QPointF(23, 23));
        p.drawLine(QPointF(23, 9), QPointF(9, 23));
        break;
    case TDBNavigator::nbRefresh: {
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arc starts at the top (90) and runs 270 degrees round to the right side, which leaves
        // the upper right quarter open for the arrow head.
        p.drawArc(QRectF(8, 8, 16, 16), 90 * 16, 270 * 16);
        p.setBrush(ink);
        QPainterPath head;
        head.moveTo(16, 4);
        head.lineTo(22, 8);
        head.lineTo(16, 12);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    default:
        break;
    }
    return QIcon(pm);
}

} // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DBNavigator1"));
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(1);
    // Both lists are read by Button value: a new button needs its entry at the same position in
    // each.
    static const char* hints[nbCount] = {"First record", "Prior record",  "Next record",
                                         "Last record",  "Insert record", "Delete record",
                                         "Post edit",    "Cancel edit",   "Refresh data"};
    static const char* names[nbCount] = {"nbFirst",  "nbPrior", "nbNext",   "nbLast",   "nbInsert",
                                         "nbDelete", "nbPost",  "nbCancel", "nbRefresh"};
    const QColor ink = palette().color(QPalette::ButtonText);
    for (int i = 0; i < nbCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setToolTip(QString::fromLatin1(hints[i]));
        b->setIcon(navIcon(Button(i), ink));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(false);
        b->setMinimumSize(28, 24);
        connect(b, &QToolButton::clicked, this, [this, i] { btnClick(Button(i)); });
        lay->addWidget(b);
        m_buttons[i] = b;
    }
    lay->addStretch(1);
    // There is no source yet, so this disables the whole bar until setDataSource is called.
    updateButtons();
}

void TDBNavigator::setDataSource(TDataSource* source) {
    // Drops the link to the previous source, whose changes would otherwise go on refreshing this
    // bar. On the first call m_conn is empty and nothing happens.
    disconnect(m_conn);
    m_source = source;
    if (source) m_conn = connect(source, &TDataSource::dataChanged, this, &TDBNavigator::updateButtons);
    updateButtons();
}

void TDBNavigator::updateButtons() {
    TTable* t = m_source ? m_source->dataSet() : nullptr;
    const bool active = t && t->active();
    const bool editing = active && (t->state() == TTable::State::Edit || t->state() == TTable::State::Insert);
    const bool browse = active && !editing;
    // The moves need browse state; the table is not asked for bof or eof unless it is active,
    // because browse is tested first.
    m_buttons[nbFirst]->setEnabled(browse && !t->bof());
    m_buttons[nbPrior]->setEnabled(browse && !t->bof());
    m_buttons[nbNext]->setEnabled(browse && !t->eof());
    m_buttons[nbLast]->setEnabled(browse && !t->eof());
    // Insert and Delete stay enabled during an edit, unlike the moves.
    m_buttons[nbInsert]->setEnabled(active);
    m_buttons[nbDelete]->setEnabled(active && t->hasRow());
    m_buttons[nbPost]->setEnabled(editing);
    m_buttons[nbCancel]->setEnabled(editing);
    m_buttons[nbRefresh]->setEnabled(active);
}

void TDBNavigator::btnClick(Button b) {
    TTable* t = m_source ? m_source->dataSet() : nullptr;
    if (!t || !t->active()) return;
    // Cancel skips this step, since writing the typed text just before discarding it could fail
    // and block the way out. For the other buttons a refusal ends the click here, without the
    // clicked signal.
    if (b != nbCancel && !m_source->updateRecord()) return;
    bool rowsChanged = false;
    RunShowingErrors([&] {
        switch (b) {
        case nbFirst:
            t->first();
            break;
        case nbPrior:
            t->prior();
            break;
        case nbNext:
            t->next();
            break;
        case nbLast:
            t->last();
            break;
        case nbInsert:
            t->insert();
            break;
        case nbDelete:
            // Tested again although the button is disabled without a row, because btnClick is
            // public and updateRecord has run in between.
            if (!t->hasRow()) break;
            if (qv::ConfirmBox(QStringLiteral("Delete record?"), qv::BtnOkCancel) != qv::BtnOk) break;
            t->deleteRecord();
            // Set after the call, so a delete that throws or is declined in the box does not
            // report changed rows.
            rowsChanged = true;
            break;
        case nbPost:
            t->post();
            break;
        case nbCancel:
            t->cancel();
            break;
        case nbRefresh:
            t->refresh();
            rowsChanged = true;
            break;
        default:
            break;
        }
    });
    if (rowsChanged) m_source->notifyRowsChanged();
    updateButtons();
    emit clicked(b);
}
