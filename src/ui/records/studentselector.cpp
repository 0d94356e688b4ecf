/*
 * Lets the user pick or type a student or group key in an editable combo box. The constructor
 * settles on one of two modes for good: a short list is loaded whole, a long one is searched in
 * the database as the user types. In both modes choices and typing end in announce, which emits
 * keyChanged once per new key.
 */
#include "ui/records/studentselector.h"

#include "core/datastore/datamodule.h"
#include "core/records/recordstudents.h"
#include "core/scheduling/keylabels.h"
#include "ui/common/labelledlists.h"
#include "ui/common/showerror.h"

#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QTimer>

using namespace qv;

TStudentSelector::TStudentSelector(TDM& dm, bool groups, QWidget* parent)
    : QComboBox(parent), m_dm(dm), m_groups(groups) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumContentsLength(15);
    RunShowingErrors([&] {
        // Exactly ListAllLimit keys are still listed in full; one more switches to searching.
        m_searching = SelectorKeyCount(dm, groups) > ListAllLimit;
        if (!m_searching) {
            const QStringList keys = SelectorKeys(dm, groups);
            const QSignalBlocker block(this);
            FillKeyCombo(this, keys, KeyLabels(dm, StudentLabelKind(groups), keys));
        }
    });
    if (!m_searching) {
        // The list's own search (FillKeyCombo) offers keys and names as the user types.
        connect(this, &QComboBox::editTextChanged, this, &TStudentSelector::announce);
        return;
    }
    lineEdit()->setPlaceholderText(QStringLiteral("Type to search"));
    m_matches = new QStringListModel(this);
    m_completer = new QCompleter(m_matches, this);
    // SelectorKeys has already picked the matches, so the completer must show them all without
    // filtering again.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setMaxVisibleItems(12);
    setCompleter(m_completer);
    m_matchTimer = new QTimer(this);
    m_matchTimer->setSingleShot(true);
    m_matchTimer->setInterval(200);
    connect(m_matchTimer, &QTimer::timeout, this, [this] {
        findMatches(lineEdit()->text());
        m_completer->complete();
    });
    // Each keystroke restarts the 200 ms wait. Three letters typed 100 ms apart cause one search,
    // 200 ms after the last.
    connect(lineEdit(), &QLineEdit::textEdited, m_matchTimer, qOverload<>(&QTimer::start));
    connect(lineEdit(), &QLineEdit::editingFinished, this, &TStudentSelector::announce);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& text) {
        lineEdit()->setText(text);
        announce();
    });
}

QString TStudentSelector::key() const {
    return currentText().trimmed();
}

// Accepts a key that is not listed and keeps it as typed text; isListed tells the difference.
void TStudentSelector::choose(const QString& key) {
    if (m_searching) {
        lineEdit()->setText(key);
        announce();
        return;
    }
    const int at = findText(key, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0)
        setCurrentIndex(at);
    else
        setEditText(key);
    // The text change may have announced the key already; announce then does nothing.
    announce();
}

// In search mode the database is asked, and a failed query counts as not listed.
bool TStudentSelector::isListed(const QString& key) const {
    if (key.isEmpty()) return false;
    if (!m_searching) return findText(key, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0;
    bool listed = false;
    RunShowingErrors([&] { listed = IsSelectorKey(m_dm, m_groups, key); });
    return listed;
}

void TStudentSelector::findMatches(const QString& text) {
    if (!m_searching) return;
    QStringList keys;
    // On an error the key list stays empty and the old matches are removed.
    RunShowingErrors([&] { keys = SelectorKeys(m_dm, m_groups, text, MatchLimit); });
    m_matches->setStringList(keys);
}

QStringList TStudentSelector::matches() const {
    return m_matches ? m_matches->stringList() : QStringList();
}

// Comparing with the last announced key keeps listeners from reloading for the same key, for
// example when only a trailing blank was typed.
void TStudentSelector::announce() {
    const QString k = key();
    if (k == m_announced) return;
    m_announced = k;
    emit keyChanged(k);
}
