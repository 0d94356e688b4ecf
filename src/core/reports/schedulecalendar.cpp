/*
 * Turns the classes a timetable shows into weekly iCalendar series and serializes them with
 * libical. ScheduleCalendarEvents walks the model's items, finds each class's dates, falls back to
 * the span of its term and then to the current week, and yields sorted CalendarEvent values.
 * CalendarText builds the text from these, and WriteScheduleCalendar puts it on disk. The database
 * is read only while the events are gathered, so the later steps work from the events alone.
 * Meeting times stay floating; DTSTAMP alone carries a zone.
 */
#include "core/reports/schedulecalendar.h"

#include "core/common/datetimes.h"
#include "core/common/files.h"
#include "core/datastore/database.h"
#include "core/scheduling/plannermodel.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <libical/ical.h>
#include <memory>

namespace qv {

namespace {

// Qt's day of the week (1 Monday .. 7 Sunday) of a day code; 0 for none.
int weekdayOf(const QString& code) {
    static const char* const codes[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    for (int i = 0; i < 7; ++i)
        if (code.compare(QLatin1String(codes[i]), Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}

// The + 7 keeps the step in 0..6, because % keeps the sign in C++: from a Wednesday (3) to a
// Monday (1) it is (1 - 3 + 7) % 7 = 5 days. A date already on the weekday stays put.
QDate onOrAfter(const QDate& date, int weekday) {
    return date.addDays((weekday - date.dayOfWeek() + 7) % 7);
}

// The mirror of onOrAfter: from a Wednesday (3) back to a Friday (5) it is (3 - 5 + 7) % 7 = 5
// days.
QDate onOrBefore(const QDate& date, int weekday) {
    return date.addDays(-((date.dayOfWeek() - weekday + 7) % 7));
}

// A stored date, or invalid when the field is empty or holds no date.
QDate storedDate(const QVariant& value) {
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return {};
    try {
        return ParseIsoDate(text);
    } catch (const std::exception&) {
        // Text that does not parse counts as no date, so one bad field falls back like an empty
        // one instead of ending the export.
        return {};
    }
}

// What an event needs of a class. Each date may be invalid on its own; ScheduleCalendarEvents
// fills the gaps.
struct ClassDates {
    QString summary, term, room, instructor;
    QDate start, end;
};

// The left join keeps a class whose instructor has no row. A class that is not found gives empty
// fields, with its key as the summary.
ClassDates readClass(TDatabase& db, const QString& cls) {
    QSqlQuery& q = db.prepared(QStringLiteral(
        "SELECT C.Description, C.Term, C.Room, C.Instructor, I.Name, C.StartDate, C.EndDate FROM Classes C "
        "LEFT JOIN Instructors I ON I.InstructorID = C.Instructor WHERE C.Class = ?"));
    db.run(q, {cls});
    ClassDates c;
    if (q.next()) {
        c.summary = q.value(0).toString().trimmed();
        c.term = q.value(1).toString();
        c.room = q.value(2).toString();
        const QString id = q.value(3).toString(), name = q.value(4).toString().trimmed();
        // Id "T7" with the name "Lee" gives "Lee (T7)"; without a name, or with one equal to the
        // id, the id stands alone.
        c.instructor =
            name.isEmpty() || name == id ? id : name + QStringLiteral(" (") + id + QLatin1Char(')');
        c.start = storedDate(q.value(5));
        c.end = storedDate(q.value(6));
    }
    // Ends the read but leaves the statement prepared for the next class.
    q.finish();
    if (c.summary.isEmpty()) c.summary = cls;
    return c;
}

// The two ends may come from different classes. An aggregate without rows still returns one row of
// nulls, which storedDate turns into invalid dates.
std::pair<QDate, QDate> termSpan(TDatabase& db, const QString& term) {
    QSqlQuery& q = db.prepared(QStringLiteral(
        "SELECT MIN(StartDate), MAX(EndDate) FROM Classes WHERE Term = ? AND (StartDate IS NOT NULL OR "
        "EndDate IS NOT NULL)"));
    db.run(q, {term});
    std::pair<QDate, QDate> span;
    if (q.next()) span = {storedDate(q.value(0)), storedDate(q.value(1))};
    q.finish();
    return span;
}

QList<QDate> holidays(TDatabase& db) {
    QList<QDate> days;
    for (const QVariant& v : db.column(QStringLiteral(
             "SELECT HolidayDate FROM Holidays WHERE HolidayDate IS NOT NULL ORDER BY HolidayDate")))
        if (const QDate d = storedDate(v); d.isValid()) days << d;
    return days;
}

// The zone stays unset, so libical writes neither a Z nor a TZID, and 09:00 means 09:00 wherever
// the calendar is opened.
icaltimetype localTime(const QDate& d, const QTime& t) {
    icaltimetype v = icaltime_null_time();
    v.year = d.year();
    v.month = d.month();
    v.day = d.day();
    v.hour = t.hour();
    v.minute = t.minute();
    v.second = t.second();
    v.is_date = 0;
    return v;
}

// The temporary lives until the end of the full expression, long enough for libical to copy the
// string behind constData().
QByteArray utf8(const QString& s) {
    return s.toUtf8();
}

} // namespace

// Percent-encoding keeps the class part in ASCII: "MATH 101" on "Mo" starts with "MATH%20101-Mo".
QString CalendarUid(const QString& cls, const QString& dayCode) {
    return QString::fromLatin1(QUrl::toPercentEncoding(cls)) + QLatin1Char('-') + dayCode +
           QStringLiteral("@quorvin");
}

QList<CalendarEvent> ScheduleCalendarEvents(TDatabase& db, const PlannerModel& model, const QDate& today) {
    const QList<QDate> offDays = holidays(db);
    // Caches for this call: a class meeting on three days is read once, and a term shared by many
    // classes is queried once.
    QHash<QString, std::pair<QDate, QDate>> terms;
    QHash<QString, ClassDates> classes;
    QSet<QString> seen;
    QList<CalendarEvent> events;
    for (const PlannerItem& item : model.items()) {
        if (item.background || item.key.isEmpty() || !model.isShown(item)) continue;
        const QString code = model.days()[item.day].caption;
        const int weekday = weekdayOf(code);
        // The uid holds only class and day, so a second item for the same pair would repeat it;
        // the first item shown sets the times.
        if (weekday == 0 || seen.contains(item.key + QLatin1Char('\n') + code)) continue;
        seen.insert(item.key + QLatin1Char('\n') + code);

        auto known = classes.find(item.key);
        if (known == classes.end()) known = classes.insert(item.key, readClass(db, item.key));
        const ClassDates& c = *known;
        QDate start = c.start, end = c.end;
        // Each end falls back on its own: a class with a start but no end keeps its start and
        // takes the term's latest end.
        if ((!start.isValid() || !end.isValid()) && !c.term.isEmpty()) {
            auto span = terms.find(c.term);
            if (span == terms.end()) span = terms.insert(c.term, termSpan(db, c.term));
            if (!start.isValid()) start = span->first;
            if (!end.isValid()) end = span->second;
        }
        // Monday of this week, so the weekday found below lies in this week too: on a Thursday, a
        // Tuesday series starts two days ago.
        if (!start.isValid()) start = onOrBefore(today, 1);

        CalendarEvent e;
        e.uid = CalendarUid(item.key, code);
        e.summary = c.summary;
        e.location = c.room;
        if (!c.instructor.isEmpty()) e.description = QStringLiteral("Instructor: ") + c.instructor;
        // Moves both ends inward onto the weekday. For a class running from a Wednesday to a
        // Wednesday, the Monday series begins 5 days after the start and ends 2 days before the
        // end.
        e.first = onOrAfter(start, weekday);
        e.last = end.isValid() ? onOrBefore(end, weekday) : QDate();
        // Happens for short spans: from Tuesday to Thursday of one week, the first Monday comes
        // after the last one.
        if (e.last.isValid() && e.last < e.first) continue;
        e.start = item.begin;
        e.end = item.end;
        for (const QDate& d : offDays)
            if (d.dayOfWeek() == weekday && d >= e.first && (!e.last.isValid() || d <= e.last))
                e.exceptions << d;
        events << e;
    }
    // The uid settles ties, so the order of equal dates and times does not depend on the order of
    // the model's items.
    std::stable_sort(events.begin(), events.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.start != b.start) return a.start < b.start;
        return a.uid < b.uid;
    });
    return events;
}

QByteArray CalendarText(const QList<CalendarEvent>& events, const QDateTime& stamp) {
    // Frees the whole tree, since added properties and components belong to their parent.
    std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT),
                                                                 icalcomponent_free);
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Veltrane//Quorvin//EN"));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
    const QDateTime utc = stamp.toUTC();
    icaltimetype dtstamp = localTime(utc.date(), utc.time());
    // DTSTAMP has to be in UTC; the zone makes libical write the trailing Z.
    dtstamp.zone = icaltimezone_get_utc_timezone();

    for (const CalendarEvent& e : events) {
        icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(ev, icalproperty_new_uid(utf8(e.uid).constData()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(dtstamp));
        icalcomponent_add_property(ev, icalproperty_new_dtstart(localTime(e.first, e.start)));
        // A block from 18:00 to 23:59:59 ends at 00:00 of the next day. An end that is not after
        // the start gets no DTEND, which leaves an event without length.
        const bool toMidnight = !e.end.isValid() || e.end == QTime(0, 0) || e.end >= QTime(23, 59, 59);
        if (toMidnight)
            icalcomponent_add_property(ev,
                                       icalproperty_new_dtend(localTime(e.first.addDays(1), QTime(0, 0))));
        else if (e.end > e.start)
            icalcomponent_add_property(ev, icalproperty_new_dtend(localTime(e.first, e.end)));

        icalrecurrencetype rule;
        // Marks every by_* array as unused and leaves `until` null, which means no end unless it
        // is set below.
        icalrecurrencetype_clear(&rule);
        rule.freq = ICAL_WEEKLY_RECURRENCE;
        rule.interval = 1;
        // UNTIL is inclusive and has the same floating form as DTSTART, so the meeting on the last
        // day still counts.
        if (e.last.isValid()) rule.until = localTime(e.last, e.start);
        // Monday (1) becomes 2, Saturday (6) becomes 7 and Sunday (7) becomes 1.
        rule.by_day[0] = short(e.first.dayOfWeek() % 7 + 1); // libical counts from Sunday = 1
        rule.by_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
        icalcomponent_add_property(ev, icalproperty_new_rrule(rule));
        // An EXDATE removes only an occurrence with exactly its date and time, hence the start
        // time.
        for (const QDate& d : e.exceptions)
            icalcomponent_add_property(ev, icalproperty_new_exdate(localTime(d, e.start)));

        icalcomponent_add_property(ev, icalproperty_new_summary(utf8(e.summary).constData()));
        if (!e.location.isEmpty())
            icalcomponent_add_property(ev, icalproperty_new_location(utf8(e.location).constData()));
        if (!e.description.isEmpty())
            icalcomponent_add_property(ev, icalproperty_new_description(utf8(e.description).constData()));
        icalcomponent_add_component(cal.get(), ev);
    }
    char* text = icalcomponent_as_ical_string_r(cal.get());
    // The _r call hands over a buffer the caller must free, so the text is copied first.
    QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

bool WriteScheduleCalendar(const QList<CalendarEvent>& events, const QDateTime& stamp, const QString& file,
                           QString* error) {
    return WriteFileAtomically(file, CalendarText(events, stamp), error);
}

} // namespace qv
