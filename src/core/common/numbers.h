#pragma once

#include "core/common/conversionerror.h"

#include <QString>

// Number conversions in fixed formats. Functions that follow "the user's decimal separator" take
// it as a parameter defaulting to the system locale's; nothing here touches process-wide locale
// state.
namespace qv {

// The decimal separator of QLocale::system().
QChar SystemDecimalSeparator();

// The first decimal number in the text: the scan starts at the first digit, separator or "-",
// collects digits, one separator and a leading "-", and stops at a second separator or any other
// character. 0 when nothing was collected. Throws ConversionError when only "-" and/or the
// separator were collected (no digit).
double ExtractNumber(const QString& text, QChar decimalSeparator = SystemDecimalSeparator());
// The text (blanks around it allowed) as a number with the given separator, or 0 when it is not
// one. Accepts an optional sign, digits with at most one separator and an exponent ("1,5E3").
double StrToFloatOrZero(const QString& text, QChar decimalSeparator = SystemDecimalSeparator());
// Like StrToFloatOrZero but reports success; `value` is untouched on failure.
bool TryStrToFloat(const QString& text, QChar decimalSeparator, double& value);
// General form with up to 15 significant digits and "." as separator (6.044 -> "6.044",
// 0.1 + 0.2 -> "0.3", 1e20 -> "1e+20").
QString FloatToStrDot(double value);
// The text read with "." as separator; throws ConversionError when it is not a number.
double StrToFloatDot(const QString& text);

} // namespace qv
