/*
 * Splits a bulk list text into numbered lines, each with a student, wished types and, where it is
 * unusable, a problem. A bad line is kept with its problem rather than dropped, so the numbers
 * match the file and the run can report it.
 */
#include "core/enrollment/bulkwishes.h"

#include "core/common/csvfile.h"
#include "core/common/strings.h"

#include <QSet>

namespace qv {

namespace {

// Position of the first comma outside double quotes, or -1.
qsizetype firstFieldEnd(const QString& line) {
    // In "A, B",ART the comma at index 2 is inside quotes and skipped, so the result is 6.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u',' && !quoted)
            return i;
    }
    return -1;
}

} // namespace

BulkWishLine ParseBulkWishLine(const QString& text, int number) {
    BulkWishLine line;
    line.number = number;
    line.text = text;
    if (IsBlank(text)) {
        line.problem = QStringLiteral("empty line");
        return line;
    }
    // Tested before the split, because an odd quote would leave firstFieldEnd inside quotes and
    // hide later commas.
    if (text.count(u'"') % 2 != 0) {
        line.problem = QStringLiteral("unbalanced quotes");
        return line;
    }
    const qsizetype end = firstFieldEnd(text);
    line.student = GetField(text.left(end < 0 ? text.size() : end), u',', 0);
    if (end >= 0) {
        QStringList fields;
        ParseCsvLine(text.mid(end + 1), fields);
        for (const QString& f : std::as_const(fields))
            line.wish << f.trimmed();
    }
    if (line.student.isEmpty()) line.problem = QStringLiteral("no student named");
    return line;
}

int BulkWishFile::usableLines() const {
    int n = 0;
    for (const BulkWishLine& l : lines)
        if (!IsBlank(l.text)) ++n;
    return n;
}

BulkWishFile ReadBulkWishFile(const QString& path) {
    BulkWishFile file;
    TextFile read = ReadTextFile(path, false);
    if (!read.error.isEmpty()) {
        file.error = read.error;
        return file;
    }
    QString& text = read.text;
    // Pairs go first; replacing lone carriage returns first would turn a pair into two line ends
    // and shift the numbers.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (text.endsWith(u'\n')) text.chop(1);
    // split() would give one empty line for an empty text.
    if (text.isEmpty()) return file;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i)
        file.lines << ParseBulkWishLine(lines[i], i + 1);
    return file;
}

QStringList DuplicatedStudents(const QList<BulkWishLine>& lines) {
    QSet<QString> seen, listed;
    QStringList duplicated;
    for (const BulkWishLine& l : lines) {
        if (l.student.isEmpty()) continue;
        // A name is listed at its second occurrence: S1, S2, S2, S1, S1 gives S2, S1.
        if (seen.contains(l.student) && !listed.contains(l.student)) {
            duplicated << l.student;
            listed.insert(l.student);
        }
        seen.insert(l.student);
    }
    return duplicated;
}

} // namespace qv
