#pragma once

#include "core/common/conversionerror.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

// Date and time helpers in fixed formats. Where "the user's" time settings matter, they come as a
// TimeSettings value (default: the system locale), so results never depend on hidden state and
// nothing here changes process-wide locale settings.
namespace qv {

// The user's time settings for reading typed times.
struct TimeSettings {
    QChar separator = u':';
    QString am = QStringLiteral("AM");
    QString pm = QStringLiteral("PM");
    QChar decimal = u'.';

    // The separator, designators and decimal point of a locale (QLocale::system() by default).
    static TimeSettings fromLocale(const QLocale& locale = QLocale::system());
};

// --- Day counts: date-times as days since 1899-12-30, the time of day as the fraction. ---
// As in that convention, before the epoch the fraction still counts forward from midnight
// (-1.25 is 1899-12-29 06:00). A count that is not finite or lies beyond any date (1e12 days
// and more either way) gives an invalid date, time and date-time.
double DateToDays(QDate date);
double TimeToDays(QTime time);
double DateTimeToDays(const QDateTime& dateTime);
QDate DaysToDate(double days);
QTime DaysToTime(double days); // rounded to the millisecond
QDateTime DaysToDateTime(double days);

// "yyyy-MM-dd" (7 March 2010 -> "2010-03-07"); empty for an invalid date.
QString FormatIsoDate(QDate date);
// Reads year-month-day separated by "-" (blanks around allowed; month and day may have one
// digit; a two-digit year is taken in the current century). Throws ConversionError otherwise.
QDate ParseIsoDate(const QString& text);
// "hh:nn:ss" on a 24-hour clock (14:05:09); empty for an invalid time.
QString FormatTime24(QTime time);
// Reads a typed time: hour[sep minute[sep second[decimal msec]]], with an optional AM/PM
// designator (the given ones or "AM"/"PM", any case) before or after it. Invalid QTime when
// the text is not a time.
QTime ParseTime(const QString& text, const TimeSettings& settings = TimeSettings::fromLocale());
// True when the text converts to a time with the given settings.
bool IsValidTime(const QString& text, const TimeSettings& settings = TimeSettings::fromLocale());
int YearOf(QDate date);
// 1 when first is more than one minute later than second, -1 when more than one minute earlier,
// 0 otherwise. An invalid time counts as midnight.
int CompareTimes(QTime first, QTime second);
int CompareTimes(const QDateTime& first, const QDateTime& second);
int CompareTimes(double first, double second); // day counts
// True exactly when end2 > start1 and start2 < end1: ranges that only touch do not overlap.
// Works for QTime, QDate, QDateTime and day counts.
template <typename T> bool RangesOverlap(const T& start1, const T& end1, const T& start2, const T& end2) {
    return end2 > start1 && start2 < end1;
}
// True when the locale's time format uses a 24-hour clock (no AM/PM designator in it).
bool Is24HourClock(const QLocale& locale = QLocale::system());
// The first `count` characters of the English day name, 1 = "Sunday" .. 7 = "Saturday"; numbers
// of 8 or more are taken modulo 7 (8 = Sunday, 14 = empty); others give the empty text.
// DayName(n, 2) gives the stored day codes "Su", "Mo", ...
QString DayName(int number, int count);
// A typed time rewritten as hour, minute and second with the settings' separator, plus a
// designator suffix when twelveHour ("9:30" -> "09:30:00" or "09:30:00 AM", "2:15 pm" ->
// "02:15:00 PM", "9a" -> "09:00:00 AM"). The hour is not converted between 12 and 24 hours.
QString NormalizeTimeText(const QString& text, bool twelveHour,
                          const TimeSettings& settings = TimeSettings::fromLocale());

} // namespace qv
