#pragma once

// Importing rows of a delimited text file into one table. Every row goes through the table's
// component of the data module (required fields, keys, the rules attached to it, the linked-
// record rules), all of them in ONE transaction: the first row that fails stops the import and
// nothing is written. A check runs every row the same way, lists every problem and writes nothing.
//
//   qv::ImportSource src = qv::ImportSourceFromRecords(records, /*firstRowNames=*/true);
//   qv::ImportOptions o; o.formats = ...; o.checkOnly = false;
//   qv::ImportResult r = qv::ImportIntoTable(dm, "Students", src, o);
//   if (!r.ok()) MsgBox(r.problems.first().text(), ...);

#include "core/common/csvfile.h"
#include "core/datamanager/importformats.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class TDM;

struct ImportRow {
    int line = 0; // file line the row starts on
    QStringList cells;
};

struct ImportSource {
    // Names of the columns: the file's first row, or the fields the user named. Empty: the
    // columns go to the table's fields by position.
    QStringList names;
    int namesLine = 0;           // file line of the names (0 when the user gave them)
    bool namesMustMatch = false; // every name must be a field (names the user typed)
    QList<ImportRow> rows;
    QList<CsvRecord> broken; // records the file reader could not read whole
};

// The records as import rows; with firstRowNames the first record gives the column names.
ImportSource ImportSourceFromRecords(const QList<CsvRecord>& records, bool firstRowNames);

struct ImportProblem {
    int line = 0;   // file line; 0 when the problem is not a row's
    int column = 0; // file column from 1; 0 when not one column's
    QString field;  // the field of that column, when it has one
    QString reason;
    // "Line 7, column 2 (StudentID): <reason>", shorter when line or column are unknown.
    QString text() const;
};

struct ImportOptions {
    ImportFormats formats;
    bool checkOnly = false;  // run every row, list every problem, write nothing
    bool stopAtFirst = true; // an import stops at the first problem (a check never does)
};

struct ImportResult {
    int imported = 0; // rows written (0 when nothing was written)
    int accepted = 0; // rows that passed (a check's count of what would be imported)
    QList<ImportProblem> problems;
    QStringList notices; // what the table's rules told while the rows went in (room clashes)
    bool ok() const { return problems.isEmpty(); }
};

// The field of each file column by index into the table's fields, -1 for none. Names go to
// fields by name when every name given is a field (or namesMustMatch: then a name that is not is
// a problem), else the columns go by position; a column without a name goes nowhere by name.
struct ColumnMapping {
    QList<int> field;
    QList<ImportProblem> problems;
};
ColumnMapping MapImportColumns(const TableDef& table, const ImportSource& source, int columns);

// The message of a table name that is not one of the data folder's.
QString TableNotFoundMessage(const QString& table);

// Imports (or checks) the rows; see the top of this file. A table that is not one of the data
// folder's is a problem too (TableNotFoundMessage).
ImportResult ImportIntoTable(TDM& dm, const QString& table, const ImportSource& source,
                             const ImportOptions& options);

} // namespace qv
