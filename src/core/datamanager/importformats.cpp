/*
 * Guesses how dates and times are written in CSV records and converts raw texts to typed field
 * values. DetectFormats starts with every order and time pattern it knows and lets each value
 * strike out those it contradicts; the Build functions turn an order and a pattern into format
 * texts. ImportFormats::fromFormatTexts goes the other way, from format texts to settings, which
 * ConvertImportValue applies through ParseImportDate and ParseImportTime. Guessing looks at the
 * shape of a text only, while parsing a date demands the whole text and a real calendar day.
 */
#include "core/datamanager/importformats.h"

#include "core/common/clock.h"
#include "core/common/datetimes.h"
#include "core/common/numbers.h"

namespace qv {

namespace {

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Length of the run of digits at pos.
int digitRun(const QString& s, qsizetype pos) {
    // Gives 0 at or past the end, so callers can test the count without a bounds check of their
    // own.
    int n = 0;
    while (pos + n < s.size() && isDigit(s[pos + n]))
        ++n;
    return n;
}

// The three numbers in written order; which of them is the day, month or year is still open.
struct DateLike {
    int first = 0, second = 0, third = 0;
    QChar separator;
};

// Three runs of 1 to 4 digits with the same separator, at most one run longer than 2 digits.
// A colon never separates dates (it is the time's), nor does a blank.
bool dateLike(const QString& value, DateLike& d) {
    const QString s = value.trimmed();
    qsizetype pos = 0;
    int runs[3] = {0, 0, 0}, longRuns = 0;
    for (int r = 0; r < 3; ++r) {
        const int n = digitRun(s, pos);
        if (n < 1 || n > 4) return false;
        if (n > 2) ++longRuns;
        runs[r] = s.mid(pos, n).toInt();
        pos += n;
        // Leaves without looking at what follows the third run, so "25/03/2024 14:05" still counts
        // as a date here. ParseImportDate is stricter.
        if (r == 2) break;
        if (pos >= s.size()) return false;
        const QChar sep = s[pos];
        if (isDigit(sep) || sep == u':' || sep.isSpace()) return false;
        if (r == 0)
            d.separator = sep;
        else if (sep != d.separator)
            return false;
        ++pos;
    }
    // Only the year can have more than two digits, so "2024-03-2025" is no date.
    if (longRuns > 1) return false;
    d.first = runs[0];
    d.second = runs[1];
    d.third = runs[2];
    return true;
}

// Blanks are left out on purpose of the time scan: the blank in "9:30 PM" must not pass for a
// seconds separator.
bool isPunctuation(QChar c) {
    return !c.isLetterOrNumber() && !c.isSpace();
}

// In "9:30 PM" the blank sets trailing and "PM" sets marker; in "9:30PM" the P and the M do the
// same.
struct TimeLike {
    bool seconds = false, fraction = false, trailing = false, marker = false, zeros = false;
};

// hours, separator, minutes, then optionally a seconds separator and up to 2 digits, a fraction
// separator and up to 3 digits, one more character and a word of at most 2 characters.
bool timeLike(const QString& value, TimeLike& t) {
    const QString s = value.trimmed();
    qsizetype pos = 0;
    const int h = digitRun(s, pos);
    if (h < 1 || h > 2) return false;
    pos += h;
    if (pos >= s.size() || !isPunctuation(s[pos])) return false;
    ++pos;
    const int m = digitRun(s, pos);
    if (m < 1 || m > 2) return false;
    pos += m;
    int sec = 0, frac = 0;
    bool secSep = false, fracSep = false;
    if (pos < s.size() && isPunctuation(s[pos])) {
        secSep = true;
        ++pos;
        sec = digitRun(s, pos);
        if (sec > 2) return false;
        pos += sec;
        if (pos < s.size() && isPunctuation(s[pos])) {
            fracSep = true;
            ++pos;
            frac = digitRun(s, pos);
            if (frac > 3) return false;
            pos += frac;
        }
    }
    bool trailing = false;
    if (pos < s.size()) {
        trailing = true;
        ++pos;
    }
    // What remains after the one trailing character: "9:30 noon" leaves four characters and is
    // rejected.
    const qsizetype word = s.size() - pos;
    if (word > 2) return false;
    // A separator without digits after it does not count as seconds, nor below as a fraction.
    t.seconds = secSep && sec > 0;
    t.fraction = fracSep && frac > 0;
    t.trailing = trailing;
    t.marker = word > 0;
    t.zeros = h >= 2 && m >= 2 && sec >= 2 && frac > 1;
    return true;
}

void removeDates(QStringList& candidates, std::initializer_list<const char*> orders) {
    for (const char* o : orders)
        candidates.removeAll(QLatin1String(o));
}

// Strikes out the orders a date-like value rules out; other values change nothing. "25/03/2024"
// loses MDY and MYD because 25 is no month, and its third number 2024 removes every order that
// does not end in the year, which leaves DMY.
void examineDate(const QString& value, QStringList& orders, QString& delimiter) {
    DateLike d;
    if (!dateLike(value, d)) return;
    delimiter = d.separator;
    // A number above 12 cannot be the month, so the orders with M in that place go. From 32 on it
    // cannot be the day either, and only orders with Y there survive.
    if (d.first > 12) removeDates(orders, {"MDY", "MYD"});
    if (d.second > 12) removeDates(orders, {"DMY", "YMD"});
    if (d.third > 12) removeDates(orders, {"DYM", "YDM"});
    if (d.first >= 32) removeDates(orders, {"DMY", "DYM", "MDY", "MYD"});
    if (d.second >= 32) removeDates(orders, {"DMY", "MDY", "YDM", "YMD"});
    if (d.third >= 32) removeDates(orders, {"DYM", "MYD", "YDM", "YMD"});
}

void examineTime(const QString& value, QStringList& formats, bool& zeros) {
    TimeLike t;
    if (!timeLike(value, t)) return;
    // Shrinks the caller's list in place, so what one value rules out stays out for all later
    // ones.
    const auto keepIf = [&formats](auto pred) {
        formats.erase(
            std::remove_if(formats.begin(), formats.end(), [&](const QString& f) { return !pred(f); }),
            formats.end());
    };
    const auto hasSeconds = [](const QString& f) { return f.contains(QLatin1String(":s")); };
    const auto hasFraction = [](const QString& f) { return f.contains(QLatin1String(".z")); };
    const auto hasAmPm = [](const QString& f) { return f.contains(QLatin1String("ampm")); };
    if (!t.seconds) keepIf([&](const QString& f) { return !hasSeconds(f); });
    if (!t.fraction) keepIf([&](const QString& f) { return !hasFraction(f); });
    // One trailing character without a word after it, as in "9:30p", triggers neither this rule
    // nor the next and leaves both kinds of pattern in the list.
    if (!t.trailing && !t.marker) keepIf([&](const QString& f) { return !hasAmPm(f); });
    if (t.trailing && t.marker) keepIf(hasAmPm);
    if (t.fraction) keepIf(hasFraction);
    if (t.seconds) keepIf(hasSeconds);
    zeros = t.zeros;
}

QString replaceFirst(QString text, const QString& from, const QString& to) {
    const qsizetype at = text.indexOf(from);
    if (at >= 0) text.replace(at, from.size(), to);
    return text;
}

// A 1- or 2-digit year within 80 years before and 20 after this year.
int fullYear(int year, int digits) {
    if (digits > 2) return year;
    const int now = Clock::now().date().year();
    // Were this year 2025, 45 would give 2045, just inside the limit, and 46 would give 2046 and
    // drop to 1946.
    int full = now - now % 100 + year;
    if (full > now + 20) full -= 100;
    return full;
}

bool isTrue(const QString& s) {
    // The whole text must equal one of the words and nothing is trimmed here; the caller does
    // that.
    for (const char* t : {"true", "t", "yes", "y", "1", "-1"})
        if (s.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool isFalse(const QString& s) {
    for (const char* f : {"false", "f", "no", "n", "0"})
        if (s.compare(QLatin1String(f), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

const QStringList& DateOrders() {
    static const QStringList orders{QStringLiteral("DMY"), QStringLiteral("DYM"), QStringLiteral("MDY"),
                                    QStringLiteral("MYD"), QStringLiteral("YDM"), QStringLiteral("YMD")};
    return orders;
}

// Reads the order in which day, month and year first appear, so "dd.MM.yyyy" gives DMY. A format
// that lacks one of them, such as "MM/yyyy", gives an empty text.
QString DateOrderOfFormat(const QString& format) {
    QString order;
    bool quoted = false;
    for (const QChar c : format) {
        // Letters between single quotes are literal text and must not be taken for date parts.
        if (c == u'\'') quoted = !quoted;
        if (quoted) continue;
        QChar letter;
        if (c == u'd' || c == u'D') letter = u'D';
        // A small m means the month only if the format has no capital M; in "dd.MM.yyyy hh:mm" it
        // stands for minutes.
        if (c == u'M' || (c == u'm' && !format.contains(u'M'))) letter = u'M';
        if (c == u'y' || c == u'Y') letter = u'Y';
        if (!letter.isNull() && !order.contains(letter)) order += letter;
    }
    return DateOrders().contains(order) ? order : QString();
}

FormatGuess DetectFormats(const QList<CsvRecord>& records) {
    // The sequence is the preference among orders that remain possible: "03/04/2024" leaves MDY
    // and DMY, and the first, MDY, is the guess. It differs from DateOrders(), which therefore
    // cannot replace it.
    QStringList orders{QStringLiteral("MDY"), QStringLiteral("YMD"), QStringLiteral("DMY"),
                       QStringLiteral("DYM"), QStringLiteral("MYD"), QStringLiteral("YDM")};
    // Fullest pattern first; without any time-like value nothing is struck out and this first one
    // becomes the guess.
    QStringList times{QStringLiteral("h:m:s.z ampm"), QStringLiteral("h:m:s ampm"),
                      QStringLiteral("h:m ampm"),     QStringLiteral("h:m:s.z"),
                      QStringLiteral("h:m:s"),        QStringLiteral("h:m")};
    FormatGuess guess;
    // The first record sets the number of columns examined. In shorter records value(i) yields an
    // empty text, which matches neither shape.
    const qsizetype fields = records.isEmpty() ? 0 : records.first().fields.size();
    bool done = false;
    for (const CsvRecord& r : records) {
        for (qsizetype i = 0; i < fields && !done; ++i) {
            const QString value = r.fields.value(i).trimmed();
            const qsizetype space = value.indexOf(u' ');
            const QString word = space < 0 ? value : value.left(space);
            const QString rest = space < 0 ? QString() : value.mid(space + 1);
            // The value is tried whole and split at its first blank: "9:30 PM" is only complete as
            // a whole, while the time in "25/03/2024 14:05" shows only in the second part.
            examineDate(value, orders, guess.dateDelimiter);
            examineTime(value, times, guess.timeLeadingZeros);
            examineDate(word, orders, guess.dateDelimiter);
            examineTime(rest, times, guess.timeLeadingZeros);
            // Once one order and one pattern are left, the remaining values are not looked at.
            done = orders.size() == 1 && times.size() == 1;
        }
        if (done) break;
    }
    // Contradictory values can strike out everything; value(0) then gives an empty text instead of
    // failing.
    guess.dateOrder = orders.value(0);
    guess.timeFormat = times.value(0);
    return guess;
}

// Order DMY with delimiter "." and both flags set goes from "d/m/y" to "dd/mm/yyyy" and ends as
// "dd.mm.yyyy".
QString BuildDateFormat(const QString& order, const QString& delimiter, bool leadingZeros,
                        bool fourDigitYears) {
    QString f;
    for (const QChar c : order)
        f += (f.isEmpty() ? QString() : QStringLiteral("/")) + c.toLower();
    if (leadingZeros) {
        f = replaceFirst(f, QStringLiteral("d"), QStringLiteral("dd"));
        f = replaceFirst(f, QStringLiteral("m"), QStringLiteral("mm"));
    }
    if (fourDigitYears) f = replaceFirst(f, QStringLiteral("y"), QStringLiteral("yyyy"));
    // The delimiter goes in last, so its characters cannot be mistaken for the letters widened
    // above.
    return f.replace(u'/', delimiter.isEmpty() ? QStringLiteral("/") : delimiter);
}

QString BuildTimeFormat(const QString& timeFormat, const QString& delimiter, bool leadingZeros) {
    // Hours and minutes always get two letters; the flag governs only seconds and fraction.
    // Replacing just the first m keeps the one in "ampm": "h:m:s ampm" becomes "hh:mm:ss ampm"
    // with the flag set.
    QString f = replaceFirst(timeFormat, QStringLiteral("h"), QStringLiteral("hh"));
    f = replaceFirst(f, QStringLiteral("m"), QStringLiteral("mm"));
    if (leadingZeros) {
        f = replaceFirst(f, QStringLiteral("s"), QStringLiteral("ss"));
        f = replaceFirst(f, QStringLiteral("z"), QStringLiteral("zzz"));
    }
    return f.replace(u':', delimiter.isEmpty() ? QStringLiteral(":") : delimiter);
}

ImportFormats ImportFormats::fromFormatTexts(const QString& dateFormat, const QString& timeFormat,
                                             QChar decimal) {
    ImportFormats f;
    // Lower-casing and then raising the m lets any mix of cases work, as in "DD/mm/YYYY". If no
    // full order results, the default order stays.
    const QString order = DateOrderOfFormat(dateFormat.toLower().replace(u'm', u'M'));
    if (!order.isEmpty()) f.dateOrder = order;
    // Takes the first character after the run of h, so "hh.mm" gives a point. Without an h, or
    // with nothing after it, the default separator stays.
    for (qsizetype i = timeFormat.indexOf(u'h'); i >= 0 && i < timeFormat.size(); ++i)
        if (timeFormat[i] != u'h') {
            f.timeSeparator = timeFormat[i];
            break;
        }
    if (!decimal.isNull()) f.decimal = decimal;
    return f;
}

// Returns an invalid date for any text that does not fit. The format's order must have three
// letters, since each is read by position.
QDate ParseImportDate(const QString& text, const ImportFormats& formats) {
    const QString s = text.trimmed();
    int values[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    qsizetype pos = 0;
    QChar separator;
    for (int r = 0; r < 3; ++r) {
        const int n = digitRun(s, pos);
        if (n < 1 || n > 4) return {};
        values[r] = s.mid(pos, n).toInt();
        digits[r] = n;
        pos += n;
        if (r == 2) break;
        if (pos >= s.size() || isDigit(s[pos]) || s[pos].isSpace()) return {};
        if (r == 0)
            separator = s[pos];
        else if (s[pos] != separator)
            return {};
        ++pos;
    }
    // Unlike the guess, this allows nothing after the third number; callers cut off a time first.
    if (pos != s.size()) return {};
    // A first number of three or four digits can only be a year, so "2024-03-25" is read as YMD
    // even when the settings say DMY. An order that already starts with the year is kept.
    const QString order =
        digits[0] > 2 && !formats.dateOrder.startsWith(u'Y') ? QStringLiteral("YMD") : formats.dateOrder;
    int day = 0, month = 0, year = 0, yearDigits = 0;
    for (int r = 0; r < 3; ++r) {
        const QChar which = order.at(r);
        // A day or month of more than two digits stays 0, which makes the date below invalid.
        if (which == u'D' && digits[r] <= 2) day = values[r];
        if (which == u'M' && digits[r] <= 2) month = values[r];
        if (which == u'Y') {
            year = values[r];
            yearDigits = digits[r];
        }
    }
    if (yearDigits == 0) return {};
    return QDate(fullYear(year, yearDigits), month, day); // invalid when out of range
}

QTime ParseImportTime(const QString& text, const ImportFormats& formats) {
    TimeSettings settings;
    settings.separator = formats.timeSeparator;
    // The fraction of a second follows a point whatever decimal character the numbers use.
    settings.decimal = u'.';
    return ParseTime(text.trimmed(), settings);
}

// An invalid QVariant means either no value or a failure; only a failure writes to problem, so the
// caller must clear it beforehand and test it afterwards. The pointer must not be null.
QVariant ConvertImportValue(const FieldDef& field, const QString& raw, const ImportFormats& formats,
                            QString* problem) {
    const QString text = raw.trimmed();
    if (text.isEmpty()) return {};
    const auto fail = [&](const char* what) {
        *problem = QStringLiteral("\"%1\" is not %2").arg(raw, QLatin1String(what));
        return QVariant();
    };
    switch (field.type) {
    case FieldType::String:
        // Size check and result use the untrimmed text, so blanks around a string are kept and
        // count towards its length.
        if (field.size > 0 && raw.size() > field.size) {
            *problem = QStringLiteral("the value is longer than %1 characters").arg(field.size);
            return {};
        }
        return raw;
    case FieldType::AutoInc:
        return {}; // numbered by the engine
    case FieldType::Integer:
    case FieldType::Word: {
        bool ok = false;
        // Parsed in 64 bits, so 3000000000 gets the message about the range and not the one about
        // whole numbers.
        const qlonglong n = text.toLongLong(&ok);
        const qlonglong lo = field.type == FieldType::Word ? 0 : std::numeric_limits<qint32>::min();
        const qlonglong hi = field.type == FieldType::Word ? 65535 : std::numeric_limits<qint32>::max();
        if (!ok) return fail("a whole number");
        if (n < lo || n > hi) {
            *problem = QStringLiteral("%1 is outside %2 to %3").arg(text).arg(lo).arg(hi);
            return {};
        }
        return n;
    }
    case FieldType::Currency:
    case FieldType::Float: {
        double d = 0;
        if (!TryStrToFloat(text, formats.decimal, d)) return fail("a number");
        return d;
    }
    case FieldType::Boolean:
        if (isTrue(text)) return true;
        if (isFalse(text)) return false;
        return fail("true or false");
    case FieldType::Date: {
        const qsizetype space = text.indexOf(u' ');
        // Only the part before the first blank is the date. "2024-03-25 00:00" is accepted, but
        // with 14:05 it fails, so that no time of day is dropped silently.
        const QDate d = ParseImportDate(space < 0 ? text : text.left(space), formats);
        // Spreadsheets write a date cell with a midnight time after it.
        if (!d.isValid() || (space >= 0 && ParseImportTime(text.mid(space + 1), formats) != QTime(0, 0)))
            return fail("a date");
        return d;
    }
    case FieldType::Time: {
        const QTime t = ParseImportTime(text, formats);
        if (!t.isValid()) return fail("a time");
        return t;
    }
    case FieldType::DateTime: {
        const qsizetype space = text.indexOf(u' ');
        const QDate d = ParseImportDate(space < 0 ? text : text.left(space), formats);
        // A date alone means midnight; a blank followed by an unreadable time is a failure.
        const QTime t = space < 0 ? QTime(0, 0) : ParseImportTime(text.mid(space + 1), formats);
        if (!d.isValid() || !t.isValid()) return fail("a date and time");
        return QDateTime(d, t);
    }
    }
    return {};
}

} // namespace qv
