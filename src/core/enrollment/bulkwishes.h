#pragma once

// The list file of a bulk scheduling run: one line per student, the student's key and then the
// wished class types, separated by commas; a field in double quotes may hold commas.
//
//   S1001,MATH9,"History, modern",ART

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct BulkWishLine {
    int number = 0; // in the file, from 1
    QString text;   // as read
    QString student;
    QStringList wish; // class types, trimmed, in the file's order
    QString problem;  // why the line cannot be used as it stands; "" when it can
};

// Splits one line: the student is the first field (quotes removed, trimmed), the wish the other
// fields. A blank line, a line without a student and a line with an unbalanced quote get a problem.
BulkWishLine ParseBulkWishLine(const QString& text, int number);

struct BulkWishFile {
    QString error; // why the file cannot be used at all ("" when it was read)
    QList<BulkWishLine> lines;
    // Lines that hold more than blanks.
    int usableLines() const;
};

// Reads and splits a list file (UTF-8, any line ends). A file that cannot be opened, is too large
// or is not text (a NUL byte, bytes that are not UTF-8) gives an error and no lines.
BulkWishFile ReadBulkWishFile(const QString& path);

// Students named on more than one line, each once, in the order first met.
QStringList DuplicatedStudents(const QList<BulkWishLine>& lines);

} // namespace qv
