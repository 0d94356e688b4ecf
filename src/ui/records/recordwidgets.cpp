/*
 * Builds the labels, buttons, grids and lookup boxes of the record windows with uniform settings,
 * and gives each an object name. A lookup box is made by LookupBox, filled by FillLookup and read
 * by LookupKey. Parents passed in own the widgets, as usual in Qt.
 */
#include "ui/records/recordwidgets.h"

#include "core/common/prompter.h"
#include "core/config/translate.h"
#include "ui/common/labelledlists.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

QLabel* FieldLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // The buddy receives the focus when the label's shortcut key is pressed.
    l->setBuddy(buddy);
    return l;
}

QPushButton* CommandButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog, push buttons are auto-default, so Enter in a field could press one of them.
    b->setAutoDefault(false);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

QTableWidget* RecordGrid(QWidget* parent, const QStringList& titles) {
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(QStringLiteral("DBGrid1"));
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setMinimumHeight(150);
    return g;
}

QComboBox* LookupBox(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(12);
    ShowKeyLabels(c);
    return c;
}

// Replaces the list but keeps the key in keep, whether or not it is listed. Signals are blocked,
// so a refill does not look like an edit.
void FillLookup(QComboBox* box, const QList<QPair<QString, QString>>& rows, const QString& keep) {
    const QSignalBlocker block(box);
    QStringList keys;
    QHash<QString, QString> labels;
    for (const auto& [key, text] : rows) {
        keys << key;
        if (!text.isEmpty()) labels.insert(key, text);
    }
    FillKeyCombo(box, keys, labels);
    // MatchFixedString alone ignores case: keep "ab1" would pick an item "AB1" and change the key.
    const int at = box->findText(keep, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0)
        box->setCurrentIndex(at);
    else
        box->setEditText(keep);
}

// Surrounding blanks are dropped, so " A1 " and "A1" give the same key.
QString LookupKey(const QComboBox* box) {
    return box->currentText().trimmed();
}

void ShowRecordWarning(const QString& text) {
    qv::MsgBox(qv::TranslateText(text), qv::MsgIcon::Warning);
}
