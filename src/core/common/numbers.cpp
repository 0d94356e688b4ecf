/*
 * Turns text into doubles and back without depending on process-wide locale state. Parsing funnels
 * into TryStrToFloat, which rewrites the text as plain ASCII and lets std::from_chars read that;
 * the other parsers only choose what text goes in and whether a failure becomes 0 or a
 * ConversionError.
 */
#include "core/common/numbers.h"

#include "core/common/strings.h"

#include <QLocale>
#include <charconv>
#include <cmath>

namespace qv {

QChar SystemDecimalSeparator() {
    const QString dp = QLocale::system().decimalPoint();
    return dp.isEmpty() ? QChar(u'.') : dp.at(0);
}

bool TryStrToFloat(const QString& text, QChar decimalSeparator, double& value) {
    // Normalise to an ASCII "C" form and validate it ourselves: std::from_chars ignores the
    // process locale, and nothing but sign, digits, one separator and an exponent is allowed.
    QByteArray ascii;
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlankChar(text[b]))
        ++b;
    while (e > b && IsBlankChar(text[e - 1]))
        --e;
    bool digits = false, separator = false, exponent = false, expDigits = false;
    for (qsizetype i = b; i < e; ++i) {
        const QChar c = text[i];
        if (IsDigitChar(c)) {
            // The narrowing to char loses nothing, since IsDigitChar accepts only "0" to "9" and
            // not the digits of other scripts.
            ascii += char(c.unicode());
            (exponent ? expDigits : digits) = true;
        } else if (c == decimalSeparator && !separator && !exponent) {
            ascii += '.';
            separator = true;
        } else if ((c == u'+' || c == u'-') && (i == b || (exponent && ascii.endsWith('e')))) {
            // A plus sign is accepted but not copied, because std::from_chars rejects a leading
            // one.
            if (c == u'-') ascii += '-';
        } else if ((c == u'e' || c == u'E') && digits && !exponent) {
            ascii += 'e';
            exponent = true;
        } else {
            return false;
        }
    }
    // With "," as separator, "1,5E3" has become "1.5e3" by now; a lone separator or an unfinished
    // "1e" fails here.
    if (!digits || (exponent && !expDigits)) return false;
    double result = 0;
    const char* first = ascii.constData();
    const char* last = first + ascii.size();
    const auto [ptr, ec] = std::from_chars(first, last, result);
    // A number out of range, such as "1e999", sets ec and fails instead of becoming infinity.
    if (ec != std::errc() || ptr != last || !std::isfinite(result)) return false;
    value = result;
    return true;
}

double ExtractNumber(const QString& text, QChar decimalSeparator) {
    QString collected;
    bool separator = false;
    for (QChar c : text) {
        if (IsDigitChar(c)) {
            collected += c;
        } else if (c == decimalSeparator) {
            // With "." as separator, "v1.2.3" stops here and gives 1.2. A later "-" also ends the
            // number, so "10-20" gives 10.
            if (separator) break;
            separator = true;
            collected += c;
        } else if (c == u'-' && collected.isEmpty()) {
            collected += c;
        } else if (!collected.isEmpty()) {
            break;
        }
    }
    if (collected.isEmpty()) return 0;
    double value = 0;
    if (!TryStrToFloat(collected, decimalSeparator, value))
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(collected));
    return value;
}

double StrToFloatOrZero(const QString& text, QChar decimalSeparator) {
    double value = 0;
    return TryStrToFloat(text, decimalSeparator, value) ? value : 0;
}

QString FloatToStrDot(double value) {
    if (value == 0) return QStringLiteral("0"); // no "-0"
    return QString::number(value, 'g', 15);
}

double StrToFloatDot(const QString& text) {
    double value = 0;
    if (!TryStrToFloat(text, u'.', value))
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

} // namespace qv
