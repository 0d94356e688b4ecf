/*
 * Keeps a column of radio buttons in an exclusive button group, where a button's id is its
 * position in the item list. Clicks and setItemIndex both update m_index before emitting clicked,
 * so a handler reads the new choice.
 */
#include "ui/dbkit/radiogroup.h"

#include "ui/common/windowlanguage.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(6, 4, 4, 4);
    m_layout->setSpacing(0);
    m_group->setExclusive(true);
    qv::TranslateItems(this);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // The group also reports a click on the button that is already chosen; that is no change.
        if (id == m_index) return;
        m_index = id;
        emit clicked(id);
    });
}

void TRadioGroup::setItems(const QStringList& items) {
    // buttons() returns a list of its own, so removing from the group does not disturb the loop.
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        m_group->addButton(b, i);
        m_layout->addWidget(b);
    }
    m_layout->addStretch(1);
    // New items start with none chosen, and no signal tells of it.
    m_index = -1;
}

int TRadioGroup::count() const {
    return int(m_group->buttons().size());
}

QRadioButton* TRadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

QString TRadioGroup::itemText(int index) const {
    QRadioButton* b = button(index);
    return b ? b->text() : QString();
}

void TRadioGroup::setItemText(int index, const QString& text) {
    if (QRadioButton* b = button(index)) b->setText(text);
}

void TRadioGroup::setItemIndex(int index) {
    if (index == m_index) return;
    QRadioButton* b = button(index);
    if (!b) return;
    // setChecked does not raise idClicked, so the index and the signal are handled here. An index
    // without a button, such as -1, has returned above and keeps the old choice.
    b->setChecked(true);
    m_index = index;
    emit clicked(index);
}
