/*
 * Decides from two ClassSlots in memory whether their classes meet, with no database access. Three
 * basic tests, on period, days and times, are combined by the others: ClassesClash and RoomClashes
 * take the looser SamePeriod, while RoomBlocks and SameTypeSameDay want equal terms. Argument
 * order matters wherever SamePeriod is used, since it looks at dates only when its first class has
 * no term.
 */
#include "core/scheduling/clashrules.h"

namespace qv {

bool DateRangesOverlap(const ClassSlot& a, const ClassSlot& b) {
    // Ranges that share just one boundary day do not meet: with days 10 to 20 and 20 to 30, the
    // start 20 is not below the end 20.
    return b.endDay > a.startDay && b.startDay < a.endDay;
}

bool SamePeriod(const ClassSlot& a, const ClassSlot& b) {
    if (a.term == b.term) return true;
    return a.term.isEmpty() && DateRangesOverlap(a, b);
}

bool DaysOverlap(const QString& daysA, const QString& daysB) {
    if (daysA == daysB) return true;
    const QStringList a = SplitDaysText(daysA);
    const QStringList b = SplitDaysText(daysB);
    for (const QString& x : a)
        if (b.contains(x)) return true;
    return false;
}

bool DaysOverlap(const ClassSlot& a, const ClassSlot& b) {
    if (a.days == b.days) return true;
    // An empty days text has no items and mask 0, so it meets only another empty text, through the
    // equality test above.
    if (a.daysAllCodes && b.daysAllCodes) return (a.dayMask & b.dayMask) != 0;
    for (const QString& x : a.dayItems)
        if (b.dayItems.contains(x)) return true;
    return false;
}

bool TimesOverlap(const ClassSlot& a, const ClassSlot& b) {
    // A class of zero length occupies no time, so it overlaps nothing.
    if (a.startMs >= a.endMs || b.startMs >= b.endMs) return false;
    return (a.startMs <= b.startMs && b.startMs < a.endMs) || (b.startMs <= a.startMs && a.startMs < b.endMs);
}

bool ClassesClash(const ClassSlot& a, const ClassSlot& b) {
    return SamePeriod(a, b) && DaysOverlap(a, b) && TimesOverlap(a, b);
}

bool SameTypeSameDay(const ClassSlot& a, const ClassSlot& b) {
    return a.classType == b.classType && a.term == b.term && DaysOverlap(a, b);
}

bool RoomBlocks(const ClassSlot& cls, const QString& room, const ClassSlot& other) {
    return other.key != cls.key && other.room == room && other.term == cls.term && DaysOverlap(cls, other) &&
           TimesOverlap(cls, other);
}

bool RoomClashes(const ClassSlot& saved, const ClassSlot& other) {
    return SamePeriod(saved, other) && other.room == saved.room && DaysOverlap(saved, other) &&
           TimesOverlap(saved, other);
}

bool TimeOfDayOverlaps(int newStartMs, int newEndMs, const ClassSlot& other) {
    return other.endMs > newStartMs && other.startMs < newEndMs;
}

} // namespace qv
