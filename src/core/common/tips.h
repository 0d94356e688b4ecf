#pragma once

#include <QStringList>

namespace qv {

// The tips of the day: entry 0 is a placeholder that is never shown, tips are numbered from 1.
const QStringList& TipsOfTheDay();

// The tip to show first: a starting number of 0 or not below the number of entries gives 1.
int FirstTip(int startingTip, int entries);
// The tip after current: current + 1, back to 1 past the last entry.
int NextTip(int current, int entries);

} // namespace qv
