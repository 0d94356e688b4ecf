/*
 * Turns day masks into text such as Mo,We,Fr for 0x2A, and tests whether availability windows hold
 * a class.
 */
#include "core/demo/demomodel.h"

namespace qv::demo {

QString DaysText(quint8 mask) {
    static const char* const codes[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    QStringList out;
    for (int d = 0; d < 7; ++d)
        if (mask & (1u << d)) out << QString::fromLatin1(codes[d]);
    return out.join(QLatin1Char(','));
}

bool Covers(const std::vector<AvailRow>& rows, const ClassSlot& cls) {
    // Widened to whole minutes: an end at 9:00:30 needs a window until 9:01. One window must hold
    // the entire class; two adjoining ones do not add up.
    const int start = cls.startMs / 60000, end = (cls.endMs + 59999) / 60000;
    for (int d = 0; d < 7; ++d) {
        if (!(cls.dayMask & (1u << d))) continue;
        bool covered = false;
        for (const AvailRow& r : rows) {
            const bool day = r.days == 0 || (r.days & (1u << d));
            const bool time = r.fromMin < 0 || (r.fromMin <= start && r.toMin >= end);
            if (day && time) covered = true;
        }
        if (!covered) return false;
    }
    return true;
}

} // namespace qv::demo
