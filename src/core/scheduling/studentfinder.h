#pragma once

// Find Student: the students matching a class and a classification text, handed to the schedule
// filter one after another by Find Next. The result and its current row stay between uses
// until the next search.

#include <QStringList>

namespace qv {

class TDM;
class TSchedule;

class StudentFinder {
public:
    // Students with a class whose key contains classText (when given) and whose Classifications
    // contain classificationText (when given). A student found through several classes comes
    // once per class. Returns the number found; the current row is the first.
    int Find(TDM& dm, const QString& classText, const QString& classificationText);

    bool hasCurrent() const { return m_row >= 0 && m_row < m_found.size(); }
    QString current() const { return hasCurrent() ? m_found[m_row] : QString(); }
    const QStringList& found() const { return m_found; }

    // Sets the filter's expression (only) to the current student and moves to the next row. With
    // no current row shows the no-more warning and returns false. The caller rebuilds the
    // timetable in both cases.
    bool FindNext(TSchedule& schedule);

    void clear();

    // "No more" + " " + plural student term + " " + "match search criteria."
    static QString NoMoreText();

private:
    QStringList m_found;
    int m_row = -1;
};

// The run's finder.
StudentFinder& studentFinder();

} // namespace qv
