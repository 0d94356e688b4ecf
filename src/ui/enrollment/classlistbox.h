#pragma once

#include <QListWidget>

namespace qv {
struct RefusedClass;
} // namespace qv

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

    // The entries are the items a user can move; refused classes are not among them.
    QStringList entries() const;
    QStringList selectedEntries() const; // in list order
    // Shows the entries; with `refused` (both in key order) the classes the rules keep out are
    // shown among them in key order: greyed, their reason as the tooltip, never selected,
    // dragged or moved.
    void setEntries(const QStringList& entries, const QList<qv::RefusedClass>& refused = {});
    // Every key shown, refused ones included.
    QStringList shownKeys() const;
    static bool isRefused(const QListWidgetItem* item);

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
