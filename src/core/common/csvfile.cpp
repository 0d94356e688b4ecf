/*
 * Turns the bytes of a delimited text file into text, and that text into records. ReadTextFile
 * checks and loads the file, then hands the bytes to DecodeText, which tries UTF-8 first and falls
 * back to a Windows-1252 table. SplitCsvRecords walks the text with one shared index and line
 * counter. Failures come back in the error and problem fields, not as exceptions, so callers have
 * to look at them.
 */
#include "core/common/csvfile.h"

#include <QFile>
#include <QStringDecoder>

namespace qv {

namespace {

// Windows-1252 where it differs from Latin-1: 0x80 to 0x9F (undefined bytes keep their code).
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each byte gives exactly one character, so the string is sized up front. Byte 0x80 takes table
// entry 0 and becomes U+20AC; 0xE9 lies outside the table and keeps its code.
QString fromCp1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *out++ = QChar(u >= 0x80 && u < 0xA0 ? kCp1252High[u - 0x80] : char16_t(u));
    }
    return text;
}

bool isBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

} // namespace

QString DecodeText(const QByteArray& bytes, QString* encoding) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // The conversion to QString above does the decoding, so the flag can only be asked afterwards.
    // One bad sequence sends the whole input through the Windows-1252 table.
    if (utf8.hasError()) {
        if (encoding) *encoding = QStringLiteral("Windows-1252");
        return fromCp1252(bytes);
    }
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    if (encoding) *encoding = QStringLiteral("UTF-8");
    return text;
}

TextFile ReadTextFile(const QString& path, bool allow1252) {
    TextFile file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        file.error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return file;
    }
    // Checked before readAll, so an oversized file is never loaded.
    if (f.size() > kMaxTextFileBytes) {
        file.error = QStringLiteral("%1 is too large").arg(path);
        return file;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        file.error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return file;
    }
    // NUL is valid UTF-8, so DecodeText would let it pass.
    if (bytes.contains('\0')) {
        file.error = QStringLiteral("%1 is not a text file").arg(path);
        return file;
    }
    file.text = DecodeText(bytes, &file.encoding);
    if (!allow1252 && file.encoding != QLatin1String("UTF-8")) {
        file.error = QStringLiteral("%1 is not a text file").arg(path);
        file.text.clear();
    }
    return file;
}

QList<CsvRecord> SplitCsvRecords(const QString& text, QChar delimiter) {
    QList<CsvRecord> records;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    // Consumes one line break (CR LF counts once) at i.
    const auto takeBreak = [&] {
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        ++i;
        ++line;
    };
    while (i < n) {
        if (isBreak(text[i])) {
            takeBreak();
            continue;
        }
        CsvRecord record;
        record.line = line;
        QString field;
        bool inQuotes = false, wasQuoted = false;
        const auto endField = [&] {
            record.fields << field.trimmed();
            field.clear();
            wasQuoted = false;
        };
        while (i < n) {
            const QChar c = text[i];
            if (inQuotes) {
                if (c == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                    } else {
                        inQuotes = false;
                        ++i;
                    }
                } else if (isBreak(c)) {
                    // Whichever break the file uses becomes one LF, and takeBreak keeps the line
                    // count right for later records.
                    field += u'\n';
                    takeBreak();
                } else {
                    field += c;
                    ++i;
                }
            } else if (c == delimiter) {
                endField();
                ++i;
            } else if (isBreak(c)) {
                takeBreak();
                // A quote opens a quoted part only at the start of a field, so a"b keeps its quote
                // as text. wasQuoted stops a second opening after an empty quoted part.
                break;
            } else if (c == u'"' && !wasQuoted && field.trimmed().isEmpty()) {
                inQuotes = wasQuoted = true;
                field.clear();
                ++i;
            } else {
                field += c;
                ++i;
            }
        }
        if (inQuotes)
            record.problem = QStringLiteral("a quoted field is not closed up to the end of the file");
        // The last field has no delimiter after it, so it is ended here; "a;" split at ";" gives
        // "a" and an empty field.
        endField();
        records << record;
    }
    return records;
}

// The order decides, not the frequency: "a,b,c;d" gives ";".
QChar ProposeDelimiter(const QString& text) {
    for (const QChar c : {QChar(u'\t'), QChar(u';'), QChar(u','), QChar(u' ')})
        if (text.contains(c)) return c;
    return {};
}

} // namespace qv
