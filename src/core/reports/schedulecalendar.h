#pragma once

// The timetable as an iCalendar file (RFC 5545): one weekly event per class and day it meets on,
// running through the class's dates (or its term's), without the holidays.
//
//   const auto events = qv::ScheduleCalendarEvents(db, model, qv::Clock::today());
//   qv::WriteScheduleCalendar(events, qv::Clock::now(), file, &error);

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

namespace qv {

class PlannerModel;
class TDatabase;

// One weekly series, in local (floating) time.
struct CalendarEvent {
    QString uid; // the same class and day give the same uid in every export
    QString summary;
    QString location;
    QString description;
    QDate first; // the first meeting, on the series' weekday
    QDate last;  // the last meeting; invalid: the series has no end
    QTime start;
    QTime end;               // invalid or 00:00: the end of the day
    QList<QDate> exceptions; // holidays on the weekday between first and last
};

// The uid of a class's series on a day ("Mo", ...).
QString CalendarUid(const QString& cls, const QString& dayCode);

// The series of the classes a timetable shows, one per class block day, sorted by first date,
// time and class. Dates come from the class; a missing start or end date from the classes of
// its term (earliest start, latest end); a series still without a start begins in the week of
// `today`, one without an end has none. A class whose dates hold no meeting on a day gives no
// series for it. Throws EngineError.
QList<CalendarEvent> ScheduleCalendarEvents(TDatabase& db, const PlannerModel& model, const QDate& today);

// The calendar text (CR LF lines, folded); `stamp` is the DTSTAMP of every event.
QByteArray CalendarText(const QList<CalendarEvent>& events, const QDateTime& stamp);

// Writes CalendarText to `file`, replacing it only once complete. On failure *error gets the
// reason and the file stays as it was.
bool WriteScheduleCalendar(const QList<CalendarEvent>& events, const QDateTime& stamp, const QString& file,
                           QString* error = nullptr);

} // namespace qv
