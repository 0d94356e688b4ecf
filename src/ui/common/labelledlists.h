#pragma once

// Lists and combo boxes of keys that show a readable label beside each key ("KEY — label").
// An item's text stays the bare key: that is what is read, stored, passed and compared; the label
// lives in its own role and only the painting shows it.

#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

class QComboBox;
class QListWidget;

// The role that holds an item's label.
constexpr int KeyLabelRole = Qt::UserRole + 40;

// What an item shows: its key followed by its label.
QString ShownText(const QModelIndex& index);

// Paints an item as its key followed by its label.
class TKeyLabelDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Shows the labels of a list or of a combo box's drop-down (installs the delegate once).
void ShowKeyLabels(QListWidget* list);
void ShowKeyLabels(QComboBox* box);

// Gives the items their labels (an item without one shows its key alone).
void SetKeyLabels(QListWidget* list, const QHash<QString, QString>& labels);
// Fills the combo box with the keys and their labels; nothing is chosen afterwards. An editable
// box searches as the user types: a drop-down offers the items whose key or label holds the typed
// text (case and accents ignored), shown with their labels; Down and Enter (or a click) put the
// bare key into the box. Free text stays allowed.
void FillKeyCombo(QComboBox* box, const QStringList& keys, const QHash<QString, QString>& labels);

class QLineEdit;

// A search box for a long list: typing shows only the items whose key or label holds the typed
// text (case and accents ignored); Up, Down, Page Up and Page Down move in the list from the box,
// Enter selects the current item as a click would. Hidden items are deselected unless
// `keepSelection` (the list's selection means more than what is on screen).
QLineEdit* AttachSearchBox(QListWidget* list, const QString& objectName, bool keepSelection);
// Shows again only the matching items (after the list was refilled).
void ApplySearch(QListWidget* list, QLineEdit* box, bool keepSelection);
