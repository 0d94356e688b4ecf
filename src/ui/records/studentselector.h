#pragma once

// The student (or group) box of the record windows. A short list is offered whole, with names
// beside the keys; a long one (a large school) is never read whole: the box completes what the
// user types from a few matching rows. An ordinary user is offered only himself.

#include <QComboBox>

class QCompleter;
class QStringListModel;
class QTimer;

namespace qv {
class TDM;
}

class TStudentSelector : public QComboBox {
    Q_OBJECT
public:
    static constexpr int ListAllLimit = 1000;
    static constexpr int MatchLimit = 50;

    TStudentSelector(qv::TDM& dm, bool groups, QWidget* parent = nullptr);

    // The key typed or chosen (trimmed).
    QString key() const;
    // Shows this key as chosen and announces it.
    void choose(const QString& key);
    // Whether the key is one of the entries the box offers.
    bool isListed(const QString& key) const;
    bool searching() const { return m_searching; }
    // Reads the matches of a typed text now (typing does it after a short pause).
    void findMatches(const QString& text);
    QStringList matches() const;

signals:
    // The chosen key changed (a pick, or typing finished).
    void keyChanged(const QString& key);

private:
    void announce();

    qv::TDM& m_dm;
    bool m_groups;
    bool m_searching = false;
    QString m_announced;
    QStringListModel* m_matches = nullptr;
    QCompleter* m_completer = nullptr;
    QTimer* m_matchTimer = nullptr;
};
