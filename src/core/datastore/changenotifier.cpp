/*
 * Maps table names to change flags and sends them to listeners, merging whatever is announced
 * during a hold into a single signal when the last hold ends.
 */
#include "core/datastore/changenotifier.h"

#include <QStringList>

namespace qv {

DataChanges ChangeOfTable(const QString& table) {
    static const std::pair<const char*, DataChange> tables[] = {
        {"Classes", DataChange::Classes},
        {"ClassTimes", DataChange::ClassTimes},
        {"StudentClasses", DataChange::Enrollments},
        {"Students", DataChange::Students},
        {"Rooms", DataChange::Rooms},
        {"Instructors", DataChange::Instructors},
    };
    // An unlisted table yields Other, never an empty set, which announce would drop.
    for (const auto& [name, change] : tables)
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return change;
    return DataChange::Other;
}

QString ChangeNames(DataChanges what) {
    static const std::pair<DataChange, const char*> names[] = {
        {DataChange::Classes, "Classes"},
        {DataChange::ClassTimes, "ClassTimes"},
        {DataChange::Enrollments, "Enrollments"},
        {DataChange::Students, "Students"},
        {DataChange::Rooms, "Rooms"},
        {DataChange::Instructors, "Instructors"},
        {DataChange::Settings, "Settings"},
        {DataChange::Filter, "Filter"},
        {DataChange::Other, "Other"},
    };
    // The order follows the table above, so Rooms with Classes gives "Classes|Rooms"; no flags
    // give "".
    QStringList out;
    for (const auto& [change, name] : names)
        if (what.testFlag(change)) out << QLatin1String(name);
    return out.join(QLatin1Char('|'));
}

void TChangeNotifier::announce(DataChanges what) {
    if (!what) return;
    if (m_held > 0) {
        m_pending |= what;
        return;
    }
    emit changed(what);
}

void TChangeNotifier::release() {
    // Holds nest: after two holds only the second release sends. A release without a hold does
    // nothing.
    if (m_held > 0 && --m_held == 0 && m_pending) {
        const DataChanges what = m_pending;
        // Cleared before the signal, so notices a listener adds are not lost.
        m_pending = {};
        emit changed(what);
    }
}

} // namespace qv
