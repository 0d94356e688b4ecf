/*
 * Shows class keys in a list and turns a drag between two partnered lists into a signal. Refused
 * classes are ordinary items marked through a data role, and the methods that hand out movable
 * entries filter on that mark. The receiving list checks that the drag comes from its partner and
 * reports the source and the row; both lists stay unchanged until the signal's receiver acts.
 */
#include "ui/enrollment/classlistbox.h"

#include "core/enrollment/classlists.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>

namespace {
constexpr int kRefusedRole = Qt::UserRole + 41;
const QString kMime = QStringLiteral("application/x-quorvin-class-entries");
}

TClassListBox::TClassListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
}

QStringList TClassListBox::entries() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (!isRefused(item(i))) out << item(i)->text();
    return out;
}

QStringList TClassListBox::selectedEntries() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected() && !isRefused(item(i))) out << item(i)->text();
    return out;
}

QStringList TClassListBox::shownKeys() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

bool TClassListBox::isRefused(const QListWidgetItem* item) {
    return item && item->data(kRefusedRole).toBool();
}


void TClassListBox::setEntries(const QStringList& entries, const QList<qv::RefusedClass>& refused) {
    clear();
    if (refused.isEmpty()) {
        addItems(entries);
        return;
    }
    // Both lists are in key order: merge them so that a refused class sits where it is looked for.
    auto next = refused.cbegin();
    // Adds the refused classes that sort before *key, or all that remain when key is null. The
    // iterator only moves forward, so each is added once. With entries A, C, D and refused B, E,
    // the call for C adds B and the last call adds E.
    const auto addRefusedBefore = [&](const QString* key) {
        for (; next != refused.cend() && (!key || next->key < *key); ++next) {
            // Passing the list as parent appends the item at once, so no addItem() follows.
            auto* item = new QListWidgetItem(next->key, this);
            item->setData(kRefusedRole, true);
            item->setToolTip(next->reason);
            item->setFlags(Qt::NoItemFlags); // shown, never chosen: no selection, no drag, greyed
        }
    };
    for (const QString& key : entries) {
        addRefusedBefore(&key);
        addItem(key);
    }
    addRefusedBefore(nullptr);
}

void TClassListBox::startDrag(Qt::DropActions) {
    if (selectedEntries().isEmpty()) return;
    auto* data = new QMimeData;
    // The format name is what the drag handlers test for; dropEvent() passes on the source list,
    // not these bytes.
    data->setData(kMime, selectedEntries().join(QLatin1Char('\n')).toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The receiving window moves the entries; nothing is removed here afterwards.
    drag->exec(Qt::MoveAction);
}

bool TClassListBox::acceptsFrom(const QObject* source) const {
    // The first test matters when no partner is set: a drag from another program has a null
    // source, which would otherwise equal the null partner.
    return m_partner && source == m_partner;
}

void TClassListBox::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsFrom(event->source()) && event->mimeData()->hasFormat(kMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TClassListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptsFrom(event->source()) && event->mimeData()->hasFormat(kMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TClassListBox::dropEvent(QDropEvent* event) {
    if (!acceptsFrom(event->source())) {
        event->ignore();
        return;
    }
    // A drop below the last item hits no index and is reported as -1.
    const QModelIndex at = indexAt(event->position().toPoint());
    event->setDropAction(Qt::CopyAction); // the source keeps its items until the window moves them
    event->accept();
    emit entriesDropped(m_partner, at.isValid() ? at.row() : -1);
}
