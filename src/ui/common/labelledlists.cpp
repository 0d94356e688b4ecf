#include "ui/common/labelledlists.h"

#include "core/scheduling/keylabels.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QStandardItemModel>

QString ShownText(const QModelIndex& index) {
    return qv::LabelledKey(index.data(Qt::DisplayRole).toString(), index.data(KeyLabelRole).toString());
}

void TKeyLabelDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(KeyLabelRole).toString().isEmpty()) option->text = ShownText(index);
}

void ShowKeyLabels(QListWidget* list) {
    if (!qobject_cast<TKeyLabelDelegate*>(list->itemDelegate()))
        list->setItemDelegate(new TKeyLabelDelegate(list));
}

void ShowKeyLabels(QComboBox* box) {
    if (!qobject_cast<TKeyLabelDelegate*>(box->itemDelegate())) box->setItemDelegate(new TKeyLabelDelegate(box));
    // The drop-down is wider than the box so that the labels can be read.
    box->view()->setMinimumWidth(qMax(box->minimumSizeHint().width(), 380));
}

void SetKeyLabels(QListWidget* list, const QHash<QString, QString>& labels) {
    ShowKeyLabels(list);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const auto found = labels.constFind(item->text());
        const QString label = found == labels.constEnd() ? QString() : *found;
        if (item->data(KeyLabelRole).toString() != label) item->setData(KeyLabelRole, label);
    }
}

void FillKeyCombo(QComboBox* box, const QStringList& keys, const QHash<QString, QString>& labels) {
    ShowKeyLabels(box);
    box->clear();
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    if (!model) {
        box->addItems(keys);
    } else {
        // One insertion for the whole list: a school's students can be tens of thousands.
        QList<QStandardItem*> items;
        items.reserve(keys.size());
        for (const QString& key : keys) {
            auto* item = new QStandardItem(key);
            const auto found = labels.constFind(key);
            if (found != labels.constEnd()) item->setData(*found, KeyLabelRole);
            items << item;
        }
        model->invisibleRootItem()->appendRows(items);
    }
    box->setCurrentIndex(-1);
    box->clearEditText();
}
