#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <vector>

namespace qv {

// One day column of the timetable.
struct PlannerDay {
    QString caption; // the day code, e.g. "Mo"
    bool today = false;
};

// One block of the timetable: a class on one day, or a break drawn behind the classes.
struct PlannerItem {
    int day = 0;      // day position, 0-based
    QTime begin;      // time of day
    QTime end;        // 00:00 (or 23:59:59.999) means the end of the day
    QString text;     // may hold line breaks
    QColor color;     // invalid: the default item colour
    QColor textColor; // invalid: a colour readable on `color`
    bool bold = false;
    bool image = false;         // the tentative mark
    bool fixedPosition = false; // cannot be dragged or stretched
    bool background = false;    // drawn behind the other blocks, full column width
    bool readOnly = true;       // the text cannot be edited in place
    QString key;                // what the commands act on (the class key); empty for breaks
};

// The timetable's content: day columns, an explicit list of row times and the blocks.
// Row r (0-based) is the interval from rowTimes[r] to rowTimes[r + 1]. Positions inside the
// rows are measured in "row units": 0 is the first row's top, rowCount() the last row's bottom.
class PlannerModel {
public:
    static constexpr int DayMsecs = 24 * 60 * 60 * 1000;

    void setDays(const QList<PlannerDay>& days) { m_days = days; }
    const QList<PlannerDay>& days() const { return m_days; }
    int dayCount() const { return int(m_days.size()); }

    // The times are sorted; a final 00:00 or 23:59:59.999 is the end of the day.
    void setRowTimes(const QList<QTime>& times);
    const QList<QTime>& rowTimes() const { return m_rowTimes; }
    int rowCount() const { return m_rowMs.size() < 2 ? 0 : int(m_rowMs.size()) - 1; }
    // Milliseconds since midnight of row boundary b (0 <= b <= rowCount()).
    int boundaryMsecs(int b) const { return m_rowMs[size_t(b)]; }

    int addItem(const PlannerItem& item);
    void clearItems() { m_items.clear(); }
    const std::vector<PlannerItem>& items() const { return m_items; }
    int itemCount() const { return int(m_items.size()); }
    const PlannerItem& item(int index) const { return m_items[size_t(index)]; }
    PlannerItem& item(int index) { return m_items[size_t(index)]; }
    bool isValidIndex(int index) const { return index >= 0 && index < itemCount(); }
    // A block shows when its day exists and its times meet the rows; one that ends before it
    // begins shows at its beginning.
    bool isShown(const PlannerItem& item) const;
    // Index of the first block carrying the key, or -1.
    int indexOfKey(const QString& key) const;

    // Time of day as milliseconds since midnight; an end at 00:00 or 23:59:59.999 is DayMsecs.
    static int toMsecs(const QTime& t, bool isEnd);
    // The reverse; DayMsecs comes back as 23:59:59.999.
    static QTime fromMsecs(int msecs);

    // Position of a time in row units, clamped to 0..rowCount().
    double rowPosition(int msecs) const;
    // True when the time lies within the rows (first row time to last row time).
    bool inRange(int msecs) const;
    // Time at a position in row units (clamped); whole positions give the row times exactly.
    int msecsAt(double position) const;
    // The row (0-based) in which a block beginning at the time starts, and the last row a block
    // ending at the time reaches; -1 without rows.
    int beginRow(const QTime& begin) const;
    int endRow(const QTime& begin, const QTime& end) const;

private:
    QList<PlannerDay> m_days;
    QList<QTime> m_rowTimes;
    std::vector<int> m_rowMs;
    std::vector<PlannerItem> m_items;
};

// A block dragged to another place or stretched, as the timetable reports it. Rows are
// 0-based (see PlannerModel::beginRow/endRow); times of an edge that did not move are the
// block's own, a moved edge lies on the new place (an end of day is 23:59:59.999).
struct PlannerChange {
    int index = -1;
    QString key;
    int oldDay = 0;
    QTime oldBegin, oldEnd;
    int oldBeginRow = -1, oldEndRow = -1;
    int newDay = 0;
    QTime newBegin, newEnd;
    int newBeginRow = -1, newEndRow = -1;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::PlannerChange)
