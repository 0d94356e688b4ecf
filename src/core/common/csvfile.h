#pragma once

// Delimited text files as spreadsheets write them: UTF-8 with or without a byte-order mark, or
// Windows-1252 when the bytes are not UTF-8; CR LF, LF or CR line ends; fields in double quotes
// may hold the delimiter, doubled quotes and line breaks. Every record keeps the file line it
// starts on, so that messages can name it.
//
//   qv::TextFile f = qv::ReadTextFile(path);            // f.error, f.text
//   for (const qv::CsvRecord& r : qv::SplitCsvRecords(f.text, u';')) ... r.line, r.fields

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct TextFile {
    QString text;     // without a byte-order mark
    QString encoding; // "UTF-8" or "Windows-1252"
    QString error;    // why the file cannot be read ("" when it was)
};

// Larger than any school's data; keeps a wrong file from filling memory.
constexpr qint64 kMaxTextFileBytes = 64 * 1024 * 1024;

// Reads a whole text file. A file that cannot be opened, is too large or holds a NUL byte gives
// an error. Bytes that are not UTF-8 are read as Windows-1252 when allow1252, else an error.
TextFile ReadTextFile(const QString& path, bool allow1252 = true);
// The bytes as text: UTF-8 (a leading byte-order mark removed) when they are, else Windows-1252.
// *encoding gets which one was used.
QString DecodeText(const QByteArray& bytes, QString* encoding = nullptr);

struct CsvRecord {
    int line = 0; // file line the record starts on, from 1
    QStringList fields;
    QString problem; // "" unless the record is broken (a quote left open up to the end of the file)
};

// Splits text into records. Lines of length 0 give no record; fields are trimmed of blanks after
// their surrounding quotes are removed ("" inside quotes is one quote); a line break inside quotes
// stays in the field as LF. Text after a closing quote up to the delimiter is kept as written.
QList<CsvRecord> SplitCsvRecords(const QString& text, QChar delimiter);

// The delimiter a text most likely uses: tab if it holds one, else ";", else ",", else a space;
// a null QChar when it holds none of them.
QChar ProposeDelimiter(const QString& text);

} // namespace qv
