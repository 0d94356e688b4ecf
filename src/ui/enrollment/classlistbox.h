#pragma once

#include <QListWidget>

// A multi-select list of the Class Selector whose selected entries can be dragged onto its
// partner list. The list does not move anything itself: a drop is reported to the window, which
// moves the entries as its buttons do.
class TClassListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TClassListBox(QWidget* parent = nullptr);

    // The list that accepts this one's entries (and whose entries this one accepts).
    void setPartner(TClassListBox* partner) { m_partner = partner; }
    TClassListBox* partner() const { return m_partner; }

    QStringList entries() const;
    QStringList selectedEntries() const; // in list order
    void setEntries(const QStringList& entries);

signals:
    // The selected entries of `source` were dropped before `row` of this list (-1: at the end).
    void entriesDropped(TClassListBox* source, int row);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsFrom(const QObject* source) const;

    TClassListBox* m_partner = nullptr;
};
