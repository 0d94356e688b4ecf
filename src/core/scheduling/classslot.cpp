/*
 * Turns the days, times and dates of a class into values that compare fast. setDays keeps the raw
 * text, its items and the bit mask in step, so days should be set through it; the setters for
 * times and dates store 0 for an invalid value.
 */
#include "core/scheduling/classslot.h"

namespace qv {

QStringList SplitDaysText(const QString& days) {
    QStringList items;
    QString current;
    bool quoted = false;
    // Records that an item has begun even if it is still empty, so repeated separators add
    // nothing, while a pair of quotes alone adds an empty item. Mo,,"Tu We" gives mo and tu we.
    bool any = false;
    for (QChar ch : days) {
        if (ch == u'"') {
            quoted = !quoted;
            any = true;
            continue;
        }
        if (!quoted && (ch == u',' || ch.unicode() < 33)) {
            if (any || !current.isEmpty()) items << current.toLower();
            current.clear();
            any = false;
            continue;
        }
        current += ch;
        any = true;
    }
    if (any || !current.isEmpty()) items << current.toLower();
    return items;
}

void ClassSlot::setDays(const QString& text) {
    static const QString codes[] = {"su", "mo", "tu", "we", "th", "fr", "sa"};
    days = text;
    dayItems = SplitDaysText(text);
    dayMask = 0;
    daysAllCodes = true;
    for (const QString& item : std::as_const(dayItems)) {
        int bit = -1;
        for (int i = 0; i < 7; ++i)
            if (item == codes[i]) bit = i;
        // The index is the bit, su being 0: mo we gives 2 + 8 = 10. Any other item clears the
        // flag, and DaysOverlap then compares items instead of masks.
        if (bit < 0)
            daysAllCodes = false;
        else
            dayMask |= quint8(1u << bit);
    }
}

void ClassSlot::setTimes(const QTime& start, const QTime& end) {
    startMs = start.isValid() ? start.msecsSinceStartOfDay() : 0;
    endMs = end.isValid() ? end.msecsSinceStartOfDay() : 0;
}

void ClassSlot::setDates(const QDate& start, const QDate& end) {
    startDay = start.isValid() ? start.toJulianDay() : 0;
    endDay = end.isValid() ? end.toJulianDay() : 0;
}

} // namespace qv
