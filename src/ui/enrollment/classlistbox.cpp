#include "ui/enrollment/classlistbox.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>

namespace {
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
        out << item(i)->text();
    return out;
}

QStringList TClassListBox::selectedEntries() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected()) out << item(i)->text();
    return out;
}

void TClassListBox::setEntries(const QStringList& entries) {
    clear();
    addItems(entries);
}

void TClassListBox::startDrag(Qt::DropActions) {
    if (selectedEntries().isEmpty()) return;
    auto* data = new QMimeData;
    data->setData(kMime, selectedEntries().join(QLatin1Char('\n')).toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The receiving window moves the entries; nothing is removed here afterwards.
    drag->exec(Qt::MoveAction);
}

bool TClassListBox::acceptsFrom(const QObject* source) const {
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
    const QModelIndex at = indexAt(event->position().toPoint());
    event->setDropAction(Qt::CopyAction); // the source keeps its items until the window moves them
    event->accept();
    emit entriesDropped(m_partner, at.isValid() ? at.row() : -1);
}
