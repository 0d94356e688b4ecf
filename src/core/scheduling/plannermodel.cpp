/*
 * Stores the timetable's content and converts between times of day, row units and row indexes.
 * setRowTimes builds the sorted boundaries on which all the conversions rest, and keeps m_rowTimes
 * parallel to them. Midnight is 0 as a beginning but DayMsecs as an end.
 */
#include "core/scheduling/plannermodel.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {
constexpr int LastMsec = PlannerModel::DayMsecs - 1; // 23:59:59.999
} // namespace

int PlannerModel::toMsecs(const QTime& t, bool isEnd) {
    const int ms = t.msecsSinceStartOfDay();
    if (isEnd && (ms == 0 || ms == LastMsec)) return DayMsecs;
    return ms;
}

QTime PlannerModel::fromMsecs(int msecs) {
    return QTime::fromMSecsSinceStartOfDay(std::clamp(msecs, 0, LastMsec));
}

void PlannerModel::setRowTimes(const QList<QTime>& times) {
    m_rowMs.clear();
    for (int i = 0; i < times.size(); ++i) {
        if (!times[i].isValid()) continue;
        // Only the final time is an end; a midnight there closes the day.
        const bool isEnd = i == times.size() - 1 && i > 0;
        m_rowMs.push_back(toMsecs(times[i], isEnd));
    }
    std::sort(m_rowMs.begin(), m_rowMs.end());
    m_rowTimes.clear();
    for (int ms : m_rowMs)
        m_rowTimes.append(fromMsecs(ms));
}

int PlannerModel::addItem(const PlannerItem& item) {
    m_items.push_back(item);
    return int(m_items.size()) - 1;
}

bool PlannerModel::isShown(const PlannerItem& item) const {
    if (rowCount() == 0 || item.day < 0 || item.day >= dayCount() || !item.begin.isValid() ||
        !item.end.isValid())
        return false;
    const int b = toMsecs(item.begin, false);
    const int e = toMsecs(item.end, true);
    // Touching is not enough: a block from 7:00 to 8:00 is hidden when the rows start at 8:00.
    return b < m_rowMs.back() && (e > m_rowMs.front() || e <= b);
}

int PlannerModel::indexOfKey(const QString& key) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].key == key) return int(i);
    return -1;
}

// Linear within a row: with boundaries 8:00, 9:00 and 11:00, the time 10:00 gives 1.5.
double PlannerModel::rowPosition(int msecs) const {
    const int rows = rowCount();
    if (rows == 0 || msecs <= m_rowMs.front()) return 0;
    if (msecs >= m_rowMs.back()) return rows;
    // The last boundary at or before the time; the next one is strictly later.
    const auto it = std::upper_bound(m_rowMs.begin(), m_rowMs.end(), msecs) - 1;
    const int r = int(it - m_rowMs.begin());
    return r + double(msecs - it[0]) / double(it[1] - it[0]);
}

bool PlannerModel::inRange(int msecs) const {
    return rowCount() > 0 && msecs >= m_rowMs.front() && msecs <= m_rowMs.back();
}

int PlannerModel::msecsAt(double position) const {
    const int rows = rowCount();
    if (rows == 0) return 0;
    position = std::clamp(position, 0.0, double(rows));
    const int r = std::min(int(std::floor(position)), rows);
    const double frac = position - r;
    // The last boundary has no successor to interpolate towards, so it must return here.
    if (r == rows || frac == 0) return m_rowMs[size_t(r)];
    return m_rowMs[size_t(r)] + int(std::llround(frac * (m_rowMs[size_t(r) + 1] - m_rowMs[size_t(r)])));
}

int PlannerModel::beginRow(const QTime& begin) const {
    const int rows = rowCount();
    if (rows == 0) return -1;
    return std::min(int(std::floor(rowPosition(toMsecs(begin, false)))), rows - 1);
}

int PlannerModel::endRow(const QTime& begin, const QTime& end) const {
    if (rowCount() == 0) return -1;
    // An end exactly on a boundary belongs to the row above: position 1 gives row 0, position 1.25
    // gives row 1. The max keeps inverted blocks at their first row.
    const int last = int(std::ceil(rowPosition(toMsecs(end, true)))) - 1;
    return std::max(last, beginRow(begin));
}

} // namespace qv
