/*
 * Converts dates and times between Qt types, day counts and text, and reads, compares and tidies
 * typed times. In a day count the whole part carries the date and the size of the fraction the
 * time of day, which is why negative counts need care. ParseTime runs a TimeScanner over the text
 * under the rules of a TimeSettings value and rejects what does not fit, while NormalizeTimeText
 * has its own lenient scan and rejects nothing. ParseIsoDate reports bad text by throwing;
 * ParseTime returns an invalid QTime.
 */
#include "core/common/datetimes.h"

#include "core/common/clock.h"
#include "core/common/strings.h"

#include <QRegularExpression>
#include <cmath>

namespace qv {
namespace {

constexpr qint64 MsecsPerDay = 86400000;
const QDate Epoch(1899, 12, 30);
// Beyond the dates a QDate holds (some two billion years); also keeps the conversion of the day
// count to an integer defined.
constexpr double MaxDayCount = 1e12;

bool isDayCount(double days) {
    return std::isfinite(days) && std::fabs(days) < MaxDayCount;
}

bool isFormatLetter(QChar c) {
    return c.isLetter();
}

// The format with its quoted literal parts removed.
QString unquotedFormat(const QString& format) {
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        // Letters in a literal would mislead the callers, which look for format letters: "HH 'Uhr'
        // mm" must not offer the h of Uhr. A doubled quote toggles twice and so leaves the state
        // as it was.
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted)
            out += c;
    }
    return out;
}

int msecsOf(QTime t) {
    return t.isValid() ? t.msecsSinceStartOfDay() : 0;
}

// Both limits are strict: a difference of 60000 ms gives 0, 60001 gives 1.
int compareMsecs(qint64 diff) {
    if (diff > 60000) return 1;
    if (diff < -60000) return -1;
    return 0;
}

// A small scanner over typed time text.
class TimeScanner {
public:
    TimeScanner(const QString& s) : m_s(s) {}
    void skipBlanks() {
        while (m_pos < m_s.size() && IsBlankChar(m_s[m_pos]))
            ++m_pos;
    }
    bool atEnd() const { return m_pos >= m_s.size(); }
    // A failed match moves the position over blanks at most, so callers can try one alternative
    // after another. Because blanks are skipped first, "9 : 30" reads like "9:30".
    bool scanChar(QChar c) {
        skipBlanks();
        if (atEnd() || m_s[m_pos] != c) return false;
        ++m_pos;
        return true;
    }
    bool scanText(const QString& t) {
        skipBlanks();
        // An empty designator is refused, since it would match everywhere without consuming
        // anything.
        if (t.isEmpty() || QStringView(m_s).mid(m_pos, t.size()).compare(t, Qt::CaseInsensitive) != 0)
            return false;
        m_pos += t.size();
        return true;
    }
    // Up to four digits; `digits` receives how many were read.
    bool scanNumber(int& value, int* digits = nullptr) {
        skipBlanks();
        int n = 0;
        value = 0;
        // The limit of four digits keeps the value far from overflow. Further digits stay unread:
        // "12345" gives 1234, and ParseTime then fails on the leftover 5.
        while (!atEnd() && n < 4 && IsDigitChar(m_s[m_pos])) {
            value = value * 10 + (m_s[m_pos].unicode() - u'0');
            ++m_pos;
            ++n;
        }
        if (digits) *digits = n;
        return n > 0;
    }

private:
    // A reference, not a copy: the string given to the constructor must outlive the scanner.
    const QString& m_s;
    qsizetype m_pos = 0;
};

// 0 for an AM designator, 12 for PM, -1 when none is at the scan position.
int scanDesignator(TimeScanner& s, const TimeSettings& settings) {
    if (s.scanText(settings.am) || s.scanText(QStringLiteral("AM"))) return 0;
    if (s.scanText(settings.pm) || s.scanText(QStringLiteral("PM"))) return 12;
    return -1;
}

// Compares the first letter only, which is how NormalizeTimeText accepts "9a" for "9 AM".
bool startsDesignator(QChar c, const QString& designator) {
    return !designator.isEmpty() && c.toUpper() == designator.at(0).toUpper();
}

} // namespace

TimeSettings TimeSettings::fromLocale(const QLocale& locale) {
    TimeSettings s;
    const QString format = unquotedFormat(locale.timeFormat(QLocale::ShortFormat));
    const qsizetype h = format.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    // The search starts at the hour letter, so a designator placed before the hour is passed over.
    // The first character after it that is neither letter nor space is the separator: "h.mm" gives
    // ".". If there is none, the default stays.
    for (qsizetype i = h < 0 ? 0 : h; i < format.size(); ++i) {
        if (!isFormatLetter(format[i]) && !format[i].isSpace()) {
            s.separator = format[i];
            break;
        }
    }
    if (!locale.amText().isEmpty()) s.am = locale.amText();
    if (!locale.pmText().isEmpty()) s.pm = locale.pmText();
    const QString dp = locale.decimalPoint();
    if (!dp.isEmpty()) s.decimal = dp.at(0);
    return s;
}

double DateToDays(QDate date) {
    return date.isValid() ? double(Epoch.daysTo(date)) : 0.0;
}

double TimeToDays(QTime time) {
    return double(msecsOf(time)) / double(MsecsPerDay);
}

double DateTimeToDays(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return 0;
    const double days = DateToDays(dateTime.date());
    const double frac = TimeToDays(dateTime.time());
    // Before the epoch the fraction is taken away, so that truncation finds the right day again.
    // Noon on 1899-12-28 is day -2 with fraction 0.5, stored as -2.5; adding would give -1.5,
    // which DaysToDate reads as the 29th.
    return days < 0 ? days - frac : days + frac;
}

QDate DaysToDate(double days) {
    if (!isDayCount(days)) return {};
    // Truncation goes towards zero, matching DateTimeToDays: -2.5 gives day -2, where rounding
    // down would give -3.
    return Epoch.addDays(qint64(std::trunc(days)));
}

QTime DaysToTime(double days) {
    if (!isDayCount(days)) return {};
    const double frac = std::fabs(days - std::trunc(days));
    const qint64 ms = std::llround(frac * double(MsecsPerDay));
    // Rounding can reach a full 86400000 ms, which is no valid time of day; the remainder turns it
    // into midnight.
    return QTime::fromMSecsSinceStartOfDay(int(ms % MsecsPerDay));
}

QDateTime DaysToDateTime(double days) {
    if (!isDayCount(days)) return {};
    QDate date = DaysToDate(days);
    const double frac = std::fabs(days - std::trunc(days));
    qint64 ms = std::llround(frac * double(MsecsPerDay));
    if (ms >= MsecsPerDay) { // rounding reached the next midnight
        ms -= MsecsPerDay;
        date = date.addDays(days < 0 ? -1 : 1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString FormatIsoDate(QDate date) {
    if (!date.isValid()) return {};
    return QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd"));
}

QDate ParseIsoDate(const QString& text) {
    const auto fail = [&]() { return ConversionError(QStringLiteral("'%1' is not a valid date").arg(text)); };
    const QString t = text.trimmed();
    const QStringList parts = t.split(u'-');
    // The split must give exactly three parts, so a year with a minus sign fails: "-5-1-2" gives
    // four.
    if (parts.size() != 3) throw fail();
    int values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString& p = parts[i];
        const qsizetype maxLen = i == 0 ? 4 : 2;
        if (!IsAllDigits(p) || p.size() > maxLen) throw fail();
        values[i] = p.toInt();
    }
    int year = values[0];
    // A four-digit year stands as written. A shorter one gets the century of Clock::today: with a
    // clock in 2031, "10" becomes 2031 / 100 * 100 + 10 = 2010. Three digits are refused.
    if (parts[0].size() == 4) {
    } else if (parts[0].size() <= 2) {
        year += Clock::today().year() / 100 * 100;
    } else {
        throw fail();
    }
    const QDate date(year, values[1], values[2]);
    // QDate checks the parts together, so 30 February or month 13 ends here.
    if (!date.isValid()) throw fail();
    return date;
}

QString FormatTime24(QTime time) {
    if (!time.isValid()) return {};
    return QLocale::c().toString(time, QStringLiteral("HH:mm:ss"));
}

QTime ParseTime(const QString& text, const TimeSettings& settings) {
    TimeScanner s(text);
    int base = scanDesignator(s, settings);
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!s.scanNumber(hour)) return {};
    if (s.scanChar(settings.separator)) {
        if (!s.scanNumber(minute)) return {};
        if (s.scanChar(settings.separator)) {
            if (!s.scanNumber(second)) return {};
            if (s.scanChar(settings.decimal)) {
                int digits = 0;
                if (!s.scanNumber(msec, &digits) || digits > 3) return {};
                // The digits are a decimal fraction, so they are padded on the right: ".5" is 500
                // ms and ".05" is 50 ms.
                for (; digits < 3; ++digits)
                    msec *= 10;
            }
        }
    }
    // Tried only when none stood in front. In "AM 9 PM" the second designator stays unread and
    // makes the text invalid.
    if (base < 0) base = scanDesignator(s, settings);
    if (base >= 0) {
        if (hour == 0 || hour > 12) return {};
        // The remainder maps 12 to 0 before the half day is added: 12 AM gives 0, 12 PM gives 12,
        // 2 PM gives 14.
        hour = hour % 12 + base;
    }
    s.skipBlanks();
    if (!s.atEnd()) return {};
    if (hour > 23 || minute > 59 || second > 59) return {};
    return QTime(hour, minute, second, msec);
}

bool IsValidTime(const QString& text, const TimeSettings& settings) {
    return ParseTime(text, settings).isValid();
}

int YearOf(QDate date) {
    return date.year();
}

int CompareTimes(QTime first, QTime second) {
    return compareMsecs(msecsOf(first) - msecsOf(second));
}

int CompareTimes(const QDateTime& first, const QDateTime& second) {
    // msecsTo counts from its object to its argument, so a later first gives a positive
    // difference, as in the other overloads.
    return compareMsecs(second.msecsTo(first));
}

int CompareTimes(double first, double second) {
    // Whole milliseconds, so that exactly one minute apart compares equal despite rounding.
    return compareMsecs(std::llround((first - second) * double(MsecsPerDay)));
}

bool Is24HourClock(const QLocale& locale) {
    const QString format = unquotedFormat(locale.timeFormat(QLocale::ShortFormat));
    return !format.contains(u'a', Qt::CaseInsensitive);
}

QString DayName(int number, int count) {
    static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    if (number >= 8) number %= 7;
    if (number < 1 || number > 7 || count <= 0) return {};
    // A count beyond the length of the name gives the whole name.
    return QString::fromLatin1(names[number - 1]).left(count);
}

// Reads up to three numbers of at most two character steps each; see the header for examples.
QString NormalizeTimeText(const QString& text, bool twelveHour, const TimeSettings& settings) {
    const QString sep(settings.separator);
    if (text.isEmpty()) {
        QString out = QStringLiteral("00") + sep + QStringLiteral("00") + sep + QStringLiteral("00");
        if (twelveHour) out += u' ' + settings.am;
        return out;
    }
    const auto isDesignatorStart = [&](QChar c) {
        return startsDesignator(c, settings.am) || startsDesignator(c, settings.pm);
    };
    QString parts[3];
    QString suffix;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype before = pos;
        QString number;
        // Two steps at most make one number, so digits typed without separators split in pairs:
        // "0930" gives "09" and "30", and the result is "09:30:00".
        for (int step = 0; step < 2 && pos < n && text[pos] != settings.separator; ++step) {
            const QChar c = text[pos];
            if (IsDigitChar(c)) {
                number += c;
                ++pos;
                continue;
            }
            // A letter right after a digit does not count yet. In "9a" the first round ends with
            // "09" and leaves the a in place; the next round starts on it and sets the suffix.
            if (number.isEmpty()) {
                if (startsDesignator(c, settings.am))
                    suffix = u' ' + settings.am;
                else if (startsDesignator(c, settings.pm))
                    suffix = u' ' + settings.pm;
            }
            // Once a suffix is known, further letters such as the m of "pm" are stepped over here.
            // Without one the position stays, and the skip after the loop moves on.
            if (!suffix.isEmpty()) ++pos;
        }
        if (number.size() == 1) number.prepend(u'0');
        if (!number.isEmpty()) {
            // The number fills the first free slot in the order hour, minute, second; a fourth
            // number finds none and is dropped.
            for (QString& part : parts) {
                if (part.isEmpty()) {
                    part = number;
                    break;
                }
            }
        }
        // Steps over a separator or other stray character, but leaves a digit or the start of a
        // designator for the next round.
        if (pos < n && !IsDigitChar(text[pos]) && !isDesignatorStart(text[pos])) ++pos;
        if (pos == before) ++pos; // odd settings (a digit as separator) must not stall the scan
    }
    QString hour = parts[0].isEmpty() ? QStringLiteral("01") : parts[0];
    const QString minute = parts[1].isEmpty() ? QStringLiteral("00") : parts[1];
    const QString second = parts[2].isEmpty() ? QStringLiteral("00") : parts[2];
    // Only 24 is changed. Other values pass unchecked, so "99" gives "99:00:00" and the result
    // need not be a valid time.
    if (!twelveHour && hour == u"24") hour = QStringLiteral("00");
    if (twelveHour && suffix.isEmpty()) suffix = u' ' + settings.am;
    QString out = hour + sep + minute + sep + second;
    if (twelveHour) out += suffix;
    return out;
}

} // namespace qv
