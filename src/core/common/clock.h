#pragma once

#include <QDate>
#include <QDateTime>

namespace qv {

// The one source of "now" and "today"; tests set a fixed moment.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Fixes the clock at a moment; an invalid moment returns to the system clock.
    static void set(const QDateTime& fixed);
    static void reset() { set(QDateTime()); }
};

} // namespace qv
