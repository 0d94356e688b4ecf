#pragma once

// Availability windows of instructors, rooms and students (or groups), and the one test that
// decides whether such an entity can take part in a class.
//
//   if (!qv::IsAvailable(studentID, classKey, qv::EntityStudent)) ...   // one class, from the data
//
//   qv::AvailabilityIndex avail = qv::AvailabilityIndex::load(dm.DB);   // many classes, loaded once
//   for (const qv::ClassSlot& c : classes)
//       if (avail.isAvailable(room, qv::EntityRoom, c)) ...
//
// The rule: with no availability rows at all, everything is available. Otherwise every day of the
// class (its Days text split as a comma text) needs a row of that entity whose Days is null or
// contains the day as a substring, whose time window (when it has one) covers the class's whole
// time, and whose date range (when it has one) covers the class's whole date range. A class
// without dates reads its dates as 1899-12-30, which a real date range does not cover.

#include "core/scheduling/classslot.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

namespace qv {

class TDatabase;
class TDM;

// Availability.EntityType values.
enum EntityKind : int { EntityInstructor = 0, EntityRoom = 1, EntityStudent = 2 };

// One Availability row in memory.
struct AvailabilityWindow {
    QString days; // empty when null: every day
    bool hasTimeFrom = false, hasTimeTo = false;
    int timeFromMs = 0, timeToMs = 0;
    bool hasDateFrom = false, hasDateTo = false;
    qint64 dateFromDay = 0, dateToDay = 0; // Julian days

    // Whether this row covers one day token of a class running startMs..endMs (whole seconds)
    // between the Julian days startDay..endDay.
    bool covers(const QString& dayToken, int startMs, int endMs, qint64 startDay, qint64 endDay) const;
};

// The Availability table held in memory, for tests over many classes.
class AvailabilityIndex {
public:
    // Reads every row (no rows when the table does not exist). Throws EngineError.
    static AvailabilityIndex load(TDatabase& db);
    // Reads only the rows of one entity, plus whether the table holds any row at all.
    static AvailabilityIndex loadEntity(TDatabase& db, const QString& entityID, int entityType);

    void add(const QString& entityID, int entityType, const AvailabilityWindow& window);
    // True when no row was loaded: everything is available.
    bool unrestricted() const { return !m_anyRows; }
    const QVector<AvailabilityWindow>& windows(const QString& entityID, int entityType) const;

    // The availability test for a class held in memory (its days, times and dates).
    bool isAvailable(const QString& entityID, int entityType, const ClassSlot& cls) const;
    // The same for a class given by its fields; an invalid date stands for an empty one.
    bool isAvailable(const QString& entityID, int entityType, const QString& days, const QTime& start,
                     const QTime& end, const QDate& startDate, const QDate& endDate) const;

private:
    bool check(const QString& entityID, int entityType, const QString& days, int startMs, int endMs,
               qint64 startDay, qint64 endDay) const;
    static QString entityKey(const QString& entityID, int entityType);

    QHash<QString, QVector<AvailabilityWindow>> m_windows;
    bool m_anyRows = false;
};

// Whether the entity (instructor 0, room 1, student or group 2) can take part in the class with the
// given key. An unknown class is available. Reads the data module's database.
bool IsAvailable(TDatabase& db, const QString& entityID, const QString& classKey, int entityType);
// The same on the program's data module (TDM::instance()).
bool IsAvailable(const QString& entityID, const QString& classKey, int entityType);

} // namespace qv
