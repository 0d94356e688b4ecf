/*
 * Splits comma-separated text under two rules. SplitCommaText also ends an unquoted item at a
 * blank, while SplitCommaFields splits only at commas outside quotes. From a b,c the first makes
 * a, b and c, the second a b and c.
 */
#include "core/common/commatext.h"

namespace qv {

namespace {
bool blank(QChar c) {
    return c.unicode() < 33;
}
} // namespace

QStringList SplitCommaText(const QString& text) {
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && blank(text[p]))
        ++p;
    while (p < n) {
        QString item;
        if (text[p] == u'"') {
            ++p;
            while (p < n) {
                if (text[p] == u'"') {
                    // A doubled quote stands for one quote character; a single one closes the
                    // item, and an unclosed item runs to the end.
                    if (p + 1 < n && text[p + 1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p].unicode() > 32 && text[p] != u',')
                ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        while (p < n && blank(text[p]))
            ++p;
        if (p < n && text[p] == u',') {
            // The outer loop ends after a final comma, so the empty item behind it is added here.
            if (p + 1 == n) items << QString();
            do
                ++p;
            while (p < n && blank(text[p]));
        }
    }
    return items;
}

QStringList SplitCommaFields(const QString& text) {
    QStringList fields;
    if (text.isEmpty()) return fields;
    QString raw;
    bool quoted = false;
    const auto finish = [&fields](QString f) {
        qsizetype b = 0, e = f.size();
        while (b < e && blank(f[b]))
            ++b;
        while (e > b && blank(f[e - 1]))
            --e;
        // Trimming comes before the quote test, so blanks outside the quotes go and those inside
        // stay.
        f = f.mid(b, e - b);
        if (f.size() >= 2 && f.startsWith(u'"') && f.endsWith(u'"'))
            f = f.mid(1, f.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        fields << f;
    };
    for (QChar c : text) {
        // A doubled quote flips the state twice, leaving it unchanged; the quotes stay in raw for
        // finish to resolve.
        if (c == u'"') quoted = !quoted;
        if (c == u',' && !quoted) {
            finish(raw);
            raw.clear();
            continue;
        }
        raw += c;
    }
    finish(raw);
    return fields;
}

} // namespace qv
