#pragma once

// Reading the dates, times and numbers of an imported text file: proposing the date order and
// time format from the file's values, the format texts the import wizard builds from its
// choices, and the conversion of one text value to the type of its field.
//
//   qv::FormatGuess g = qv::DetectFormats(records);             // "DMY", "h:m ampm", ...
//   qv::ImportFormats f = qv::ImportFormats::fromFormatTexts(
//       qv::BuildDateFormat("DMY", "/", true, true), qv::BuildTimeFormat("h:m:s", ":", true), ',');
//   QString why; QVariant v = qv::ConvertImportValue(field, "13/02/2010", f, &why);

#include "core/common/csvfile.h"
#include "core/datastore/schema.h"

#include <QDate>
#include <QVariant>

namespace qv {

// The six date orders, in the order the wizard lists them.
const QStringList& DateOrders();

// The date order of a short date format of the locale ("M/d/yyyy" -> "MDY", "dd.MM.yy" -> "DMY"):
// the order in which day, month and year letters first appear; "" when one is missing.
QString DateOrderOfFormat(const QString& shortDateFormat);

struct FormatGuess {
    QString dateOrder;             // first remaining candidate; "" when none remained
    QString timeFormat;            // first remaining candidate ("h:m:s ampm"); "" when none remained
    QString dateDelimiter;         // separator of the last date-like value; "" when none was seen
    bool timeLeadingZeros = false; // of the last time examined
};

// Proposes the date order and time format from the values of the records (see the .cpp).
FormatGuess DetectFormats(const QList<CsvRecord>& records);

// The date format text of an order: "DMY" -> "d/m/y"; leading zeros double the first "d" and
// "m", four-digit years make the first "y" "yyyy"; "/" becomes the delimiter ("/" when empty).
QString BuildDateFormat(const QString& order, const QString& delimiter, bool leadingZeros,
                        bool fourDigitYears);
// The time format text: the first "h" and "m" doubled; with leading zeros also the first "s"
// ("ss") and "z" ("zzz"); ":" becomes the delimiter (":" when empty).
QString BuildTimeFormat(const QString& timeFormat, const QString& delimiter, bool leadingZeros);

// How values are read. Dates take any one non-digit separator and 1- or 2-digit day and month;
// a year of 1 or 2 digits lies within 80 years before and 20 after the current year; a value
// starting with a 4-digit number is read year, month, day unless the order starts with the year. Times may
// use a 12- or 24-hour clock. Numbers use the decimal symbol.
struct ImportFormats {
    QString dateOrder = QStringLiteral("YMD");
    QChar timeSeparator = u':';
    QChar decimal = u'.';

    // From the format texts the wizard builds (BuildDateFormat, BuildTimeFormat).
    static ImportFormats fromFormatTexts(const QString& dateFormat, const QString& timeFormat, QChar decimal);
};

QDate ParseImportDate(const QString& text, const ImportFormats& formats);
QTime ParseImportTime(const QString& text, const ImportFormats& formats);

// The value of a text for a field, typed for TTable::setValue: null for an empty text; on a text
// the field's type cannot take, an invalid QVariant and *problem says why.
QVariant ConvertImportValue(const FieldDef& field, const QString& text, const ImportFormats& formats,
                            QString* problem);

} // namespace qv
