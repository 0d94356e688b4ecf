/*
 * Gives the time from one process-wide fixed moment while that is valid, otherwise from the system
 * clock.
 */
#include "core/common/clock.h"

namespace qv {
namespace {
QDateTime& fixedMoment() {
    static QDateTime m;
    return m;
}
} // namespace

QDateTime Clock::now() {
    const QDateTime& f = fixedMoment();
    return f.isValid() ? f : QDateTime::currentDateTime();
}

void Clock::set(const QDateTime& fixed) { fixedMoment() = fixed; }

} // namespace qv
