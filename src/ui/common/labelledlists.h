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
// Fills the combo box with the keys and their labels; nothing is chosen afterwards.
void FillKeyCombo(QComboBox* box, const QStringList& keys, const QHash<QString, QString>& labels);
