#pragma once

// Announces what changed in the data, so that windows refresh themselves instead of every
// command refreshing them by hand. The data module raises the notices of its table components
// after each post and delete; code that changes data another way (statements run directly, the
// settings, the schedule filter) announces it itself.
//
//   connect(&dm.Changes, &qv::TChangeNotifier::changed, this, [this](qv::DataChanges what) {
//       if (what & (qv::DataChange::Classes | qv::DataChange::ClassTimes)) scheduleRebuild();
//   });
//   dm.Changes.announce(qv::DataChange::Filter);

#include <QFlags>
#include <QObject>
#include <QString>

namespace qv {

enum class DataChange : unsigned {
    None = 0,
    Classes = 1u << 0,
    ClassTimes = 1u << 1,
    Enrollments = 1u << 2,
    Students = 1u << 3,
    Rooms = 1u << 4,
    Instructors = 1u << 5,
    Settings = 1u << 6,
    Filter = 1u << 7,
    Other = 1u << 8, // any other table
};
Q_DECLARE_FLAGS(DataChanges, DataChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(DataChanges)

// The notice a change to a table's rows raises (Other for the tables nothing listens to yet).
DataChanges ChangeOfTable(const QString& table);
// Names of the notices, for messages and tests ("Classes|Rooms").
QString ChangeNames(DataChanges what);

class TChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sends changed(what) now, or, while held, once when the last hold ends.
    void announce(DataChanges what);
    void announce(DataChange what) { announce(DataChanges(what)); }
    // Holds notices while a batch of changes runs; the batch's notices go out together.
    void hold() { ++m_held; }
    void release();

signals:
    void changed(qv::DataChanges what);

private:
    int m_held = 0;
    DataChanges m_pending;
};

// Holds a notifier's notices for its scope.
class NoticeBatch {
public:
    explicit NoticeBatch(TChangeNotifier& n) : m_n(n) { m_n.hold(); }
    ~NoticeBatch() { m_n.release(); }
    NoticeBatch(const NoticeBatch&) = delete;
    NoticeBatch& operator=(const NoticeBatch&) = delete;

private:
    TChangeNotifier& m_n;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::DataChanges)
