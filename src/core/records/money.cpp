/*
 * Converts amounts between typed text, whole cents and the stored double, with integer arithmetic
 * everywhere but in the stored form.
 */
#include "core/records/money.h"

#include <cmath>

namespace qv {

std::optional<qint64> ParseMoney(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative) ++i;
    qint64 whole = 0;
    int wholeDigits = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        // Thirteen digits keep the cents below 10^15, within what both qint64 and a double hold
        // exactly.
        if (++wholeDigits > 13) return std::nullopt;
        whole = whole * 10 + (t[i].unicode() - '0');
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    if (i < t.size() && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(','))) {
        for (++i; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
            if (++fractionDigits > 2) return std::nullopt;
            fraction = fraction * 10 + (t[i].unicode() - '0');
        }
        if (fractionDigits == 0) return std::nullopt;
        // "12.5" means 50 hundredths and gives 1250; "12.05" gives 1205.
        if (fractionDigits == 1) fraction *= 10;
    }
    if (i != t.size() || wholeDigits + fractionDigits == 0) return std::nullopt;
    const qint64 cents = whole * 100 + fraction;
    return negative ? -cents : cents;
}

QString FormatMoney(qint64 cents) {
    // The sign is handled apart because -5 / 100 is 0 and would lose it; -5 becomes "-0.05".
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

double StoredMoney(qint64 cents) {
    return double(cents) / 100.0;
}

qint64 CentsOfStored(double stored) {
    // Rounding matters: 0.29 * 100 falls just below 29 and truncation would give 28.
    return std::llround(stored * 100.0);
}

} // namespace qv
