/*
 * Exports one student's classes to an iCalendar file through the real command and reads it back
 * with libical, so the checks are about the dates a calendar program would show, not just the
 * text. The fixture fills a data folder with classes, holidays and enrolments and stops the clock;
 * exportFor returns the exported bytes, and readCalendar turns them into one Series per event,
 * keyed by uid. weekly works out the expected dates without using the rule. The clock must be set
 * before an export, because a class without dates starts relative to it.
 */
#include "core/common/clock.h"
#include "core/config/inifile.h"
#include "core/session/exportschedulecommands.h"
#include "schoolfixture.h"

#include <QFile>
#include <QMap>
#include <QTextStream>
#include <libical/ical.h>

using namespace qv;

namespace {

QDate dateOf(const icaltimetype& t) {
    return QDate(t.year, t.month, t.day);
}

// One VEVENT as a calendar program sees it: its meetings are the rule's dates less the EXDATEs.
struct Series {
    QString summary, location, description;
    QString start, end; // "yyyy-MM-dd hh:mm" of the first meeting
    // True when the start has neither a zone nor the UTC mark, so it means local wall-clock time
    // wherever it is read.
    bool floating = false;
    QString rule;
    QList<QDate> meetings; // at most 60
    QList<QDate> exceptions;
    // Set when the rule offers another date after 60 meetings are kept, so a finite rule longer
    // than that counts too.
    bool endless = false;
};

// Writes to *problem only when something is wrong, so the caller must pass an empty string. A
// later problem replaces an earlier one.
QMap<QString, Series> readCalendar(const QByteArray& text, QString* problem) {
    QMap<QString, Series> out;
    icalcomponent* cal = icalparser_parse_string(text.constData());
    if (!cal || icalcomponent_isa(cal) != ICAL_VCALENDAR_COMPONENT) {
        *problem = "not a calendar";
        return out;
    }
    // libical reads on past bad lines and records them inside the component, so a non-null result
    // does not yet prove the text valid.
    if (icalcomponent_count_errors(cal) > 0) *problem = "libical reports errors";
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        Series s;
        // A missing property comes back as a null pointer, which fromUtf8 turns into a null
        // QString. That equals "", as the check of ART's description needs.
        s.summary = QString::fromUtf8(icalcomponent_get_summary(ev));
        s.location = QString::fromUtf8(icalcomponent_get_location(ev));
        s.description = QString::fromUtf8(icalcomponent_get_description(ev));
        const icaltimetype start = icalcomponent_get_dtstart(ev), end = icalcomponent_get_dtend(ev);
        auto text = [](const icaltimetype& t) {
            return QStringLiteral("%1 %2:%3")
                .arg(dateOf(t).toString("yyyy-MM-dd"))
                .arg(t.hour, 2, 10, QChar('0'))
                .arg(t.minute, 2, 10, QChar('0'));
        };
        s.start = text(start);
        s.end = text(end);
        s.floating = start.zone == nullptr && !icaltime_is_utc(start);
        icalproperty* rp = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
        if (!rp) {
            *problem = "an event without RRULE";
            continue;
        }
        const icalrecurrencetype rule = icalproperty_get_rrule(rp);
        s.rule = QString::fromUtf8(icalrecurrencetype_as_string(const_cast<icalrecurrencetype*>(&rule)));
        for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY))
            s.exceptions << dateOf(icalproperty_get_exdate(p));
        // Expands the rule from the event's start. A rule with UNTIL ends in a null time, but an
        // endless one never does, hence the cut at 60.
        icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
             t = icalrecur_iterator_next(it)) {
            if (s.meetings.size() == 60) {
                s.endless = true;
                break;
            }
            if (!s.exceptions.contains(dateOf(t))) s.meetings << dateOf(t);
        }
        icalrecur_iterator_free(it);
        // insert replaces an entry with the same uid, so two events sharing one would show up as a
        // missing key.
        out.insert(QString::fromUtf8(icalcomponent_get_uid(ev)), s);
    }
    icalcomponent_free(cal);
    return out;
}

class ScheduleCalendar : public qvtest::SchoolTest {
protected:
    void SetUp() override {
        SchoolTest::SetUp();
        // A Wednesday, so the Friday of the current week is 6 March, where the dateless CLUB has
        // to start.
        Clock::set(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        IniFile ini(folder.file("Quorvin.Ini"));
        ini.writeString("Scheduler", "DaysOfWeek", "Mo,Tu,We,Th,Fr");
        addTime("08:00", "09:00");
        addTime("09:00", "10:00");
        db->exec("INSERT INTO Instructors (InstructorID, Name) VALUES ('I1', 'Ada Byron')");
        addClass("MATH", "Mo,We", "08:00", "09:00", "B12", -1, {}, "Algebra, part 1; \"honours\"", {}, 20,
                 "FALL", "I1");
        // Begins on a Wednesday and ends on a Monday: the first Wednesday meeting is 3 September,
        // the first Monday one 8 September.
        setClassDates("MATH", "2025-09-03", "2025-12-15");
        addClass("ART", "Tu", "09:00", "10:00", "A1", -1, {}, {}, {}, 20, "FALL");
        addClass("CLUB", "Fr", "09:00", "10:00");
        addClass("GONE", "Th", "08:00", "09:00");
        setClassDates("GONE", "2025-09-05", "2025-09-10"); // holds no Thursday
        // 1 September and 5 January are Mondays outside MATH's dates and must not appear among its
        // exceptions. The others hit a MATH Monday, a MATH Wednesday, an ART Tuesday and a CLUB
        // Friday.
        for (const char* d :
             {"2025-09-01", "2025-11-24", "2025-11-26", "2025-11-11", "2026-01-05", "2026-03-13"})
            db->exec("INSERT INTO Holidays (HolidayDate, Holiday) VALUES (?, 'Off')", {QString(d)});
        addStudent("S1");
        for (const char* c : {"MATH", "ART", "CLUB", "GONE"})
            enroll("S1", c);
        addStudent("S2");
    }
    void TearDown() override {
        // The clock is set through a static call, so the fixed time would otherwise reach later
        // tests.
        Clock::reset();
        SchoolTest::TearDown();
    }

    QByteArray exportFor(const QString& student) {
        QString err;
        QTextStream s(&err);
        const QString out = folder.file("s.ics");
        EXPECT_EQ(
            RunExportIcsCommand({"--data-folder", folder.path(), "--out", out, "--student", student}, s), 0)
            << err.toStdString();
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Both ends are included and from sets the weekday. 8 September to 15 December 2025 holds 15
// Mondays; skipping 24 November leaves 14.
QList<QDate> weekly(QDate from, QDate to, const QList<QDate>& skip) {
    QList<QDate> out;
    for (QDate d = from; d <= to; d = d.addDays(7))
        if (!skip.contains(d)) out << d;
    return out;
}

} // namespace

TEST_F(ScheduleCalendar, OneStudentsWeeksReadBackByLibical) {
    const QByteArray text = exportFor("S1");
    EXPECT_TRUE(text.contains("\r\n"));
    EXPECT_TRUE(text.contains("VERSION:2.0"));
    QString problem;
    const QMap<QString, Series> cal = readCalendar(text, &problem);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    // MATH gives one event per weekday and GONE gives none. QMap sorts its keys, so the order of
    // events in the file does not matter.
    EXPECT_EQ(cal.keys(),
              QStringList({"ART-Tu@quorvin", "CLUB-Fr@quorvin", "MATH-Mo@quorvin", "MATH-We@quorvin"}));

    // The class's own dates; a Monday holiday is left out of Mondays only.
    const Series mo = cal.value("MATH-Mo@quorvin");
    // UNTIL is inclusive and carries the start time, so the meeting at 08:00 on 15 December still
    // counts. Like the start, it has no UTC mark.
    EXPECT_EQ(mo.rule, "FREQ=WEEKLY;UNTIL=20251215T080000;BYDAY=MO");
    EXPECT_TRUE(mo.floating);
    EXPECT_EQ(mo.start, "2025-09-08 08:00");
    EXPECT_EQ(mo.end, "2025-09-08 09:00");
    EXPECT_EQ(mo.exceptions, QList<QDate>({QDate(2025, 11, 24)}));
    EXPECT_EQ(mo.meetings, weekly(QDate(2025, 9, 8), QDate(2025, 12, 15), {QDate(2025, 11, 24)}));
    // Comma and semicolon have a meaning in iCalendar text and must survive the way out and back.
    EXPECT_EQ(mo.summary, "Algebra, part 1; \"honours\"");
    EXPECT_EQ(mo.location, "B12");
    EXPECT_EQ(mo.description, "Instructor: Ada Byron (I1)");

    const Series we = cal.value("MATH-We@quorvin");
    EXPECT_EQ(we.meetings.value(0), QDate(2025, 9, 3));
    EXPECT_EQ(we.meetings.constLast(), QDate(2025, 12, 10));
    EXPECT_EQ(we.exceptions, QList<QDate>({QDate(2025, 11, 26)}));

    // Without dates of its own a class runs through its term's.
    const Series art = cal.value("ART-Tu@quorvin");
    EXPECT_EQ(art.meetings, weekly(QDate(2025, 9, 9), QDate(2025, 12, 9), {QDate(2025, 11, 11)}));
    // A class without a description is shown by its key, and without an instructor the event's
    // description stays empty.
    EXPECT_EQ(art.summary, "ART");
    EXPECT_EQ(art.description, "");

    // Without any dates it starts in the current week and has no end.
    const Series club = cal.value("CLUB-Fr@quorvin");
    EXPECT_EQ(club.start, "2026-03-06 09:00");
    EXPECT_TRUE(club.endless);
    EXPECT_EQ(club.exceptions, QList<QDate>({QDate(2026, 3, 13)}));
    // The rule gives 6, 13 and 20 March; the 13th is a holiday, so the second meeting is the 20th.
    EXPECT_EQ(club.meetings.value(1), QDate(2026, 3, 20));

    // Another export later has the same events under the same uids; a student without classes
    // gets a calendar without events.
    Clock::set(QDateTime(QDate(2026, 3, 5), QTime(11, 0)));
    const QByteArray again = exportFor("S1");
    // The clock moved a day within the same week. The bytes must differ with it, but the uids must
    // not, or a calendar program would take the events for new ones.
    EXPECT_NE(again, text);
    EXPECT_EQ(readCalendar(again, &problem).keys(), cal.keys());
    EXPECT_TRUE(readCalendar(exportFor("S2"), &problem).isEmpty());
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}
