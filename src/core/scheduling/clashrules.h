#pragma once

#include "core/scheduling/classslot.h"

namespace qv {

// The clash predicates over classes held in memory. A is the class being tested or placed,
// B another one. Text columns compare exactly and case-sensitively; two empty texts are equal.

// Same term, or A without a term and the date ranges overlapping. Not symmetric.
bool SamePeriod(const ClassSlot& a, const ClassSlot& b);
// B ends after A starts and starts before A ends, both strictly; a class without dates
// overlaps no range.
bool DateRangesOverlap(const ClassSlot& a, const ClassSlot& b);
// Identical days texts, or some item of one list equal to some item of the other.
bool DaysOverlap(const QString& daysA, const QString& daysB);
bool DaysOverlap(const ClassSlot& a, const ClassSlot& b);
// Half-open time ranges: touching classes and zero-length classes do not overlap.
bool TimesOverlap(const ClassSlot& a, const ClassSlot& b);

// Whether one person could not attend both; a class clashes with itself.
bool ClassesClash(const ClassSlot& a, const ClassSlot& b);
// Same class type, same term (exactly) and overlapping days; times are not compared.
bool SameTypeSameDay(const ClassSlot& a, const ClassSlot& b);
// Whether other (a different key) in the given room blocks cls: same term exactly, days and
// times overlapping.
bool RoomBlocks(const ClassSlot& cls, const QString& room, const ClassSlot& other);
// The room warning's test for one stored row against the row being saved.
bool RoomClashes(const ClassSlot& saved, const ClassSlot& other);
// The drag and stretch check: times of day only (term, dates and days ignored).
bool TimeOfDayOverlaps(int newStartMs, int newEndMs, const ClassSlot& other);

} // namespace qv
