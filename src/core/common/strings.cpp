/*
 * Text helpers for delimited fields, CSV lines, searching, replacing and picking out numbers. They
 * share two character tests, IsBlankChar and IsDigitChar, which numbers.cpp uses as well.
 * Positions named `start` count from 1, with smaller values treated as 1, whereas field indexes
 * count from 0. The helpers keep no state: results are returned as new strings or numbers, except
 * that ParseCsvLine appends to the caller's list.
 */
#include "core/common/strings.h"

namespace qv {
namespace {

const QChar Quote = u'"';

QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlankChar(s[b]))
        ++b;
    while (e > b && IsBlankChar(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

} // namespace

bool IsBlankChar(QChar c) {
    // Space, tab, line breaks and the other control characters below 33 are blank. A no-break
    // space is not, unlike with QString::trimmed.
    return c.unicode() < 33;
}

QString GetField(const QString& text, QChar delimiter, int index) {
    if (index < 0) return {};
    int field = 0;
    bool quoted = false;
    QString raw;
    for (QChar c : text) {
        // Quotes toggle the state but still reach raw, so the outer pair can be recognised at the
        // end. In a,"b,c",d the inner comma is kept, and index 1 gives b,c.
        if (c == Quote)
            quoted = !quoted;
        else if (c == delimiter && !quoted) {
            if (field == index) break;
            ++field;
            continue;
        }
        if (field == index) raw += c;
    }
    // The text ended before the wanted field was reached.
    if (field < index) return {};
    // The outer pair has to go before doubled quotes are halved, or a quote at the edge of the
    // content would be merged with it. Blanks are trimmed last, so those just inside the quotes go
    // too.
    if (raw.size() >= 2 && raw.startsWith(Quote) && raw.endsWith(Quote)) raw = raw.mid(1, raw.size() - 2);
    raw.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return trimBlanks(raw);
}

int CountFields(const QString& text, QChar delimiter) {
    if (text.isEmpty()) return 0;
    // A text that is not empty has one field more than it has delimiters outside quotes: "a,,"
    // gives 3, the last two being empty.
    int count = 1;
    bool quoted = false;
    for (QChar c : text) {
        if (c == Quote)
            quoted = !quoted;
        else if (c == delimiter && !quoted)
            ++count;
    }
    return count;
}

// Four states; see the unit tests for the accepted forms. Two cases are stricter than a naive
// machine on purpose: text after a closing quote does not swallow the following fields (a comma
// still ends the field, and the end of the line still delivers it), and a trailing comma always
// yields a last empty value, also after an empty field.
void ParseCsvLine(const QString& line, QStringList& list) {
    // Values are added to what list already holds, and an empty line adds nothing. Each state has
    // to deliver its value itself on the last character, because nothing runs after the loop.
    enum class State { Start, Unquoted, Quoted, AfterQuote };
    State state = State::Start;
    QString value;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        const bool last = i == n - 1;
        switch (state) {
        case State::Start:
            value.clear();
            if (c == Quote) {
                state = State::Quoted;
            } else if (c == u',') {
                list.append(value);
                if (last) list.append(QString());
            } else {
                value = c;
                if (last) list.append(value);
                state = State::Unquoted;
            }
            break;
        case State::Unquoted:
            if (c == u',') {
                list.append(value);
                if (last)
                    list.append(QString());
                else
                    state = State::Start;
            } else {
                value += c;
                if (last) list.append(value);
            }
            break;
        case State::Quoted:
            // Reading line[i + 1] is in range because the last character was handled before. A
            // closing quote followed by a comma goes to Unquoted, whose comma branch delivers the
            // value; for any other character AfterQuote decides. In "a""b" the second quote leads
            // there and the third adds one quote and resumes the quoted text.
            if (c != Quote)
                value += c; // an unterminated quote at the end delivers nothing
            else if (last)
                list.append(value);
            else
                state = line[i + 1] == u',' ? State::Unquoted : State::AfterQuote;
            break;
        case State::AfterQuote:
            if (c == Quote) {
                value += Quote;
                state = State::Quoted;
            } else if (c == u',') {
                list.append(value);
                if (last)
                    list.append(QString());
                else
                    state = State::Start;
            } else if (last) {
                list.append(value);
            }
            break;
        }
    }
}

QString ReplaceField(const QString& text, const QString& value, QChar delimiter, int index) {
    qsizetype start = 0;
    // Skips `index` delimiters, counting those inside quotes as well, unlike GetField. For "a,b,c"
    // and index 1, start becomes 2 and end 3, so only "b" is replaced.
    for (int i = 0; i < index; ++i) {
        const qsizetype p = text.indexOf(delimiter, start);
        if (p < 0) return text + value;
        start = p + 1;
    }
    qsizetype end = text.indexOf(delimiter, start);
    if (end < 0) end = text.size();
    return text.left(start) + value + text.mid(end);
}

QString GetBetween(QChar open, QChar close, const QString& text) {
    const qsizetype p = text.indexOf(open);
    if (p < 0 || p == text.size() - 1) return {};
    // Searching from p + 1 lets open and close be the same character: with "|" for both, "a|b|c"
    // gives "b".
    const qsizetype q = text.indexOf(close, p + 1);
    if (q < 0) return {};
    return text.mid(p + 1, q - p - 1);
}

bool Contains(const QString& part, const QString& text) {
    return !part.isEmpty() && text.contains(part);
}

int PosFrom(const QString& part, const QString& text, int start) {
    if (part.isEmpty()) return 0;
    if (start < 1) start = 1;
    if (start > text.size()) return 0;
    // indexOf is 0-based and returns -1 for no match, so adding 1 gives a 1-based position or 0.
    // Finding "b" in "abcb" from 3 gives 4.
    return int(text.indexOf(part, start - 1)) + 1;
}

QString ReplaceTextNoCase(const QString& text, const QString& find, const QString& replacement, int start) {
    if (find.isEmpty()) return text;
    if (start < 1) start = 1;
    if (start > text.size()) return text;
    // Only the first match at or after start is replaced.
    const qsizetype p = text.indexOf(find, start - 1, Qt::CaseInsensitive);
    if (p < 0) return text;
    QString out = text;
    return out.replace(p, find.size(), replacement);
}

QString DeleteFirst(const QString& text, const QString& part) {
    if (part.isEmpty()) return text;
    const qsizetype p = text.indexOf(part);
    if (p < 0) return text;
    QString out = text;
    return out.remove(p, part.size());
}

QString JoinNonEmpty(const QString& first, const QString& separator, const QString& second) {
    if (!first.isEmpty() && !second.isEmpty()) return first + separator + second;
    return first + second;
}

QString AppendWithChar(const QString& first, const QString& second, QChar ch) {
    // Only `first` is tested, so an empty `second` still leaves the trailing ch, unlike in
    // JoinNonEmpty.
    return first.isEmpty() ? second : first + ch + second;
}

QString NextWord(const QString& text, int start) {
    // A start inside a word returns the rest of that word, and one past the end returns an empty
    // string.
    qsizetype i = start < 1 ? 0 : start - 1;
    while (i < text.size() && IsBlankChar(text[i]))
        ++i;
    const qsizetype b = i;
    while (i < text.size() && !IsBlankChar(text[i]))
        ++i;
    return text.mid(b, i - b);
}

bool IsBlank(const QString& text) {
    for (QChar c : text)
        if (!IsBlankChar(c)) return false;
    // Empty text counts as blank.
    return true;
}

bool IsDigitChar(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsAllDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!IsDigitChar(c)) return false;
    return true;
}

// Characters before the number are skipped. Once collecting, digits are added, a "-" counts only
// as the first character, a lone "-" followed by a space is dropped (so "- 5" reads 5) and any
// other character ends the number.
int ExtractInteger(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (IsDigitChar(c))
            digits += c;
        else if (c == u'-' && digits.isEmpty())
            digits = c;
        else if (c == u' ' && digits == u"-")
            digits.clear();
        else if (!digits.isEmpty())
            break;
    }
    // "ab-12c3" has collected "-12" by now. A lone "-" gives 0 here, whereas ExtractNumber throws
    // for it.
    if (digits.isEmpty() || digits == u"-") return 0;
    bool ok = false;
    const int value = digits.toInt(&ok);
    // Reached when the digits do not fit an int, such as "2147483648".
    if (!ok) throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
    return value;
}

QString RemoveEmptyLines(const QString& text) {
    QString out;
    // The extra 2 leaves room for the line break added after a last line that had none.
    out.reserve(text.size() + 2);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype e = i;
        while (e < n && text[e] != u'\r' && text[e] != u'\n')
            ++e;
        // Only lines without any character are dropped; one made of spaces stays. "a\n\nb" becomes
        // "a\r\nb\r\n".
        if (e > i) {
            out += QStringView(text).mid(i, e - i);
            out += QStringLiteral("\r\n");
        }
        // Steps onto the LF of a CR LF pair so that both count as one break.
        if (e < n && text[e] == u'\r' && e + 1 < n && text[e + 1] == u'\n') ++e;
        i = e + 1;
    }
    return out;
}

QString RightStr(const QString& text, int count) {
    // QString::right returns the whole text for a negative count, so that case is caught first.
    if (count <= 0) return {};
    return text.right(count);
}

} // namespace qv
