/*
 * Turns field values into the forms kept in the database and back again. Writing goes through
 * toStorage, which switches on the field's type, converts the value and reports a misfit through
 * invalid; reading goes through fromStorage, or storageText when display text is wanted. Both
 * directions share the date and time parsers, and the storage* formatters write forms those
 * parsers accept. bindForm does the same job for loose values that have no field, judging by the
 * variant's own type. No state is kept between calls.
 */
#include "core/datastore/storage.h"

#include "core/datastore/engineerror.h"

#include <QLocale>
#include <limits>

namespace qv {
namespace {

[[noreturn]] void invalid(const FieldDef& f, const QVariant& v, const char* what) {
    throw EngineError(EngineCode::InvalidValue, QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                                                    .arg(v.toString(), QString::fromLatin1(what), f.name));
}

bool isTextual(const QVariant& v) {
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

} // namespace

QString storageDate(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString storageTime(const QTime& t) {
    if (!t.isValid()) return {};
    // Milliseconds appear only when they are not zero: a quarter second past 08:05 gives
    // "08:05:00.250", the full minute gives "08:05:00".
    return t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
}

// Unlike storageTime, this form has no place for milliseconds, so they are dropped.
QString storageDateTime(const QDateTime& dt) {
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QDate parseStorageDate(const QString& s) {
    const QString t = s.trimmed();
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    // The date may lead a longer text if a space or T follows it: "2024-03-05T10:00" gives the
    // date, "2024-03-051" does not. The size is tested first because at(10) needs an eleventh
    // character.
    if (d.isValid() && (t.size() == 10 || t.at(10) == QLatin1Char(' ') || t.at(10) == QLatin1Char('T')))
        return d;
    return {};
}

QTime parseStorageTime(const QString& s) {
    // The stored forms themselves, read without the format parser: a timetable reads thousands.
    const auto digit = [&s](qsizetype i) { return s[i].unicode() - u'0'; };
    // Does no bounds check of its own; the caller has to test the size first.
    const auto digits = [&s](qsizetype from, qsizetype n) {
        for (qsizetype i = from; i < from + n; ++i)
            if (s[i] < u'0' || s[i] > u'9') return false;
        return true;
    };
    // The size tests lead the condition, so the fixed positions after them exist. Anything of
    // another shape falls through to the slower formats below.
    if ((s.size() == 8 || (s.size() == 12 && s[8] == u'.' && digits(9, 3))) && s[2] == u':' && s[5] == u':' &&
        digits(0, 2) && digits(3, 2) && digits(6, 2)) {
        // The digits "250" give 2 * 100 + 5 * 10 + 0 = 250 milliseconds.
        const int ms = s.size() == 12 ? digit(9) * 100 + digit(10) * 10 + digit(11) : 0;
        const QTime r(digit(0) * 10 + digit(1), digit(3) * 10 + digit(4), digit(6) * 10 + digit(7), ms);
        // Digits alone do not make a time: "25:00:00" gets this far, yields an invalid QTime and
        // then fails the formats below too.
        if (r.isValid()) return r;
    }
    const QString t = s.trimmed();
    // The first format that fits wins; "9:05" is taken by "h:mm".
    for (const char* f : {"hh:mm:ss", "hh:mm:ss.zzz", "h:mm:ss", "hh:mm", "h:mm", "h:mm:ss.zzz"}) {
        const QTime r = QTime::fromString(t, QString::fromLatin1(f));
        if (r.isValid()) return r;
    }
    return {};
}

QDateTime parseStorageDateTime(const QString& s) {
    QString t = s.trimmed();
    if (t.size() > 10 && t.at(10) == QLatin1Char('T')) t[10] = QLatin1Char(' ');
    for (const char* f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm"}) {
        const QDateTime r = QDateTime::fromString(t, QString::fromLatin1(f));
        if (r.isValid()) return r;
    }
    const QDate d = parseStorageDate(t);
    // A bare date means midnight. A longer text whose time part could not be read is refused
    // instead of losing its time: "2024-03-05 99:99" gives an invalid result although its date is
    // good.
    return t.size() == 10 && d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QVariant toStorage(const FieldDef& f, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QVariant();
    // Only a truly empty text becomes NULL here. A text of blanks goes on: a String field keeps
    // it, the other types trim it and then throw.
    if (isTextual(v) && v.toString().isEmpty()) return QVariant();
    const int id = v.metaType().id();
    switch (f.type) {
    case FieldType::String: {
        const QString s = v.toString();
        // A size of 0 or less means no limit, which searchForm in table.cpp uses to switch this
        // check off.
        if (f.size > 0 && s.size() > f.size)
            throw EngineError(EngineCode::InvalidValue,
                              QStringLiteral("Value too long for field '%1' (at most %2 characters)")
                                  .arg(f.name)
                                  .arg(f.size));
        return s;
    }
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc: {
        qlonglong n = 0;
        bool ok = true;
        if (id == QMetaType::Bool)
            n = v.toBool() ? 1 : 0;
        else if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = v.toDouble();
            // A fraction is refused, not rounded: 3.0 survives the round trip through qlonglong,
            // 3.5 comes back as 3 and fails.
            ok = d == double(qlonglong(d));
            n = qlonglong(d);
        } else if (isTextual(v))
            n = v.toString().trimmed().toLongLong(&ok);
        else
            n = v.toLongLong(&ok);
        if (!ok) invalid(f, v, "integer");
        // Word takes 0 to 65535 and Integer the signed 32-bit range, so 70000 fits an Integer but
        // not a Word. AutoInc skips the range test below and may use all 64 bits.
        const qlonglong lo = f.type == FieldType::Word ? 0 : std::numeric_limits<qint32>::min();
        const qlonglong hi = f.type == FieldType::Word ? 65535 : std::numeric_limits<qint32>::max();
        if (f.type != FieldType::AutoInc && (n < lo || n > hi)) invalid(f, v, "integer");
        return n;
    }
    case FieldType::Boolean: {
        // Text has to be one of the listed words in any letter case, otherwise invalid throws; a
        // value that is not text goes through toBool.
        if (isTextual(v)) {
            const QString s = v.toString().trimmed().toLower();
            if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes")) return 1;
            if (s == QLatin1String("false") || s == QLatin1String("0") || s == QLatin1String("no")) return 0;
            invalid(f, v, "Boolean");
        }
        return v.toBool() ? 1 : 0;
    }
    case FieldType::Date: {
        QDate d;
        if (id == QMetaType::QDate)
            d = v.toDate();
        else if (id == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else
            d = parseStorageDate(v.toString());
        if (!d.isValid()) invalid(f, v, "date");
        return storageDate(d);
    }
    case FieldType::Time: {
        QTime t;
        if (id == QMetaType::QTime)
            t = v.toTime();
        else if (id == QMetaType::QDateTime)
            t = v.toDateTime().time();
        else
            t = parseStorageTime(v.toString());
        if (!t.isValid()) invalid(f, v, "time");
        return storageTime(t);
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (id == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (id == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else
            dt = parseStorageDateTime(v.toString());
        if (!dt.isValid()) invalid(f, v, "date and time");
        return storageDateTime(dt);
    }
    case FieldType::Currency:
    case FieldType::Float: {
        bool ok = true;
        // Text is read in the C locale, so "1.5" means the same whatever the user's regional
        // settings are.
        const double d = isTextual(v) ? QLocale::c().toDouble(v.toString().trimmed(), &ok) : v.toDouble(&ok);
        if (!ok) invalid(f, v, "number");
        return d;
    }
    }
    return v;
}

QVariant fromStorage(FieldType type, const QVariant& s) {
    // Has to come before the NULL check, which would return a null variant instead of the empty
    // text.
    if (type == FieldType::String) return s.isNull() ? QString() : s.toString();
    if (!s.isValid() || s.isNull()) return QVariant();
    switch (type) {
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return s.toLongLong();
    case FieldType::Boolean:
        return s.toLongLong() != 0;
    case FieldType::Date:
        // Stored text that cannot be parsed does not throw; it comes back as an invalid date
        // inside the variant.
        return parseStorageDate(s.toString());
    case FieldType::Time:
        return parseStorageTime(s.toString());
    case FieldType::DateTime:
        return parseStorageDateTime(s.toString());
    case FieldType::Currency:
    case FieldType::Float:
        return s.toDouble();
    case FieldType::String:
        break;
    }
    return s;
}

QString storageText(FieldType type, const QVariant& s) {
    if (!s.isValid() || s.isNull()) return {};
    switch (type) {
    case FieldType::Boolean:
        return s.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Currency:
    case FieldType::Float:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is shown as 0.3.
        return QLocale::c().toString(s.toDouble(), 'g', 15);
    default:
        return s.toString();
    }
}

QVariant bindForm(const QVariant& v) {
    if (!v.isValid()) return QVariant();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().isValid() ? QVariant(storageDate(v.toDate())) : QVariant();
    case QMetaType::QTime:
        return v.toTime().isValid() ? QVariant(storageTime(v.toTime())) : QVariant();
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? QVariant(storageDateTime(v.toDateTime())) : QVariant();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString:
        // Only a QString is tested for emptiness; an empty QByteArray is passed on unchanged,
        // whereas toStorage makes it NULL.
        return v.toString().isEmpty() ? QVariant() : v;
    default:
        return v;
    }
}

} // namespace qv
