/*
 * Paints labels beside the keys of lists and combo boxes and searches both by key or label, while
 * the item text stays the bare key. Labels sit in KeyLabelRole, where the delegate and ShownText
 * pick them up. An editable combo box gets a completer that compares against a prepared search
 * text stored with each item; a list gets a separate line edit that hides the items that don't
 * match. Both routes pass the typed text and the item text through SearchForm, so the two sides
 * are compared in the same form.
 */
#include "ui/common/labelledlists.h"

#include "core/scheduling/keylabels.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>

QString ShownText(const QModelIndex& index) {
    return qv::LabelledKey(index.data(Qt::DisplayRole).toString(), index.data(KeyLabelRole).toString());
}

void TKeyLabelDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base class goes first: it fills option->text from the display role and would overwrite
    // the labelled text if called later.
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(KeyLabelRole).toString().isEmpty()) option->text = ShownText(index);
}

void ShowKeyLabels(QListWidget* list) {
    // A view doesn't own its delegate, so the list is made its parent and frees it.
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
        // A key missing from the hash gets an empty label, which also clears one left by an
        // earlier call. Labels that are already right aren't written again, so the list isn't told
        // of changes that are none.
        const auto found = labels.constFind(item->text());
        const QString label = found == labels.constEnd() ? QString() : *found;
        if (item->data(KeyLabelRole).toString() != label) item->setData(KeyLabelRole, label);
    }
}

namespace {

// What the search of an editable key box compares against: the key and its label, searchable.
constexpr int KeySearchRole = Qt::UserRole + 42;

// Matches the typed text anywhere in an item's key or label, case and accents ignored, and
// completes to the bare key.
class KeySearchCompleter : public QCompleter {
public:
    KeySearchCompleter(QAbstractItemModel* model, QObject* parent) : QCompleter(model, parent) {
        setCompletionRole(KeySearchRole);
        setFilterMode(Qt::MatchContains);
        setCaseSensitivity(Qt::CaseInsensitive);
        setCompletionMode(QCompleter::PopupCompletion);
        setMaxVisibleItems(12);
        // The popup is a view of its own and needs its own delegate to show the labels.
        popup()->setItemDelegate(new TKeyLabelDelegate(popup()));
    }

    // Returns the typed text as one piece, trimmed and in the form KeySearchRole holds, so that it
    // is matched whole.
    QStringList splitPath(const QString& path) const override { return {qv::SearchForm(path.trimmed())}; }
    // Completion runs on the search role, so without this override the folded search text would
    // land in the box instead of the key.
    QString pathFromIndex(const QModelIndex& index) const override {
        return index.data(Qt::DisplayRole).toString();
    }
};

void attachKeySearch(QComboBox* box) {
    // The completer class has no Q_OBJECT macro, so dynamic_cast has to recognise it. One
    // completer serves later fills too, since they refill the same model.
    if (!box->isEditable() || dynamic_cast<KeySearchCompleter*>(box->completer())) return;
    box->setCompleter(new KeySearchCompleter(box->model(), box));
}

} // namespace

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
            const QString label = found == labels.constEnd() ? QString() : *found;
            if (!label.isEmpty()) item->setData(label, KeyLabelRole);
            // The search text covers key and label together: for key "A1" with label "Algebra",
            // typing "alg" finds the item through its label. It is computed once here rather than
            // at each keystroke.
            item->setData(qv::SearchForm(qv::LabelledKey(key, label)), KeySearchRole);
            items << item;
        }
        model->invisibleRootItem()->appendRows(items);
        attachKeySearch(box);
    }
    // A combo box makes its first item current when an empty box is filled, so the choice has to
    // be undone after the insertion.
    box->setCurrentIndex(-1);
    box->clearEditText();
}

namespace {

// Event filter on a search box that lets the keyboard work the list while the focus stays in the
// box. Keys it handles are swallowed; the others go on to the line edit. The box is its parent, so
// both go together.
class SearchKeys : public QObject {
public:
    SearchKeys(QListWidget* list, QLineEdit* box) : QObject(box), m_list(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // With no current item, or one the search has hidden, whichever of the four keys was
            // pressed goes to the first visible item. If there is none, nothing moves.
            if (!m_list->currentItem() || m_list->currentItem()->isHidden()) {
                for (int i = 0; i < m_list->count(); ++i)
                    if (!m_list->item(i)->isHidden()) {
                        m_list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
                        return true;
                    }
                return true;
            }
            // The list gets a fresh event without modifiers, so Shift or Ctrl held in the box
            // can't extend or alter the selection.
            QKeyEvent copy(QEvent::KeyPress, key->key(), Qt::NoModifier);
            QCoreApplication::sendEvent(m_list, &copy);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Enter picks the item; it never presses the window's default button.
            QListWidgetItem* item = m_list->currentItem();
            // A visible current item is kept; otherwise the loop stops at the first visible one.
            // With everything hidden it ends on a hidden item, which the next test turns down.
            if (!item || item->isHidden()) {
                for (int i = 0; i < m_list->count() && (!item || item->isHidden()); ++i)
                    item = m_list->item(i);
            }
            if (item && !item->isHidden())
                m_list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QListWidget* m_list;
};

} // namespace

// An empty search shows everything. Painting is held back during the loop so that a long list
// redraws once rather than item by item.
void ApplySearch(QListWidget* list, QLineEdit* box, bool keepSelection) {
    const QString wanted = qv::SearchForm(box->text().trimmed());
    list->setUpdatesEnabled(false);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const bool shown =
            wanted.isEmpty() || qv::SearchForm(ShownText(list->model()->index(i, 0))).contains(wanted);
        // The two flags are opposites when the item is already right, so equal values mean its
        // visibility has to change.
        if (item->isHidden() == shown) item->setHidden(!shown);
        if (!shown && !keepSelection && item->isSelected()) item->setSelected(false);
    }
    list->setUpdatesEnabled(true);
    if (list->currentItem() && !list->currentItem()->isHidden()) list->scrollToItem(list->currentItem());
}

QLineEdit* AttachSearchBox(QListWidget* list, const QString& objectName, bool keepSelection) {
    auto* box = new QLineEdit(list->parentWidget());
    box->setObjectName(objectName);
    box->setPlaceholderText(QStringLiteral("Search"));
    box->setClearButtonEnabled(true);
    box->setToolTip(QStringLiteral("Type part of a key or a name; Up and Down move in the list, Enter picks"));
    box->installEventFilter(new SearchKeys(list, box));
    // The list is the connection's context, so the connection ends with the list and the lambda
    // can't reach a deleted one.
    QObject::connect(box, &QLineEdit::textChanged, list,
                     [list, box, keepSelection] { ApplySearch(list, box, keepSelection); });
    return box;
}
