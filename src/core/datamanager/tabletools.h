#pragma once

// The data manager's row tools on one table component, without any window: rows as clipboard
// lines and back, deleting chosen rows, the table as a CSV file and rebuilding its indexes.
//
//   QString text = qv::RecordLines(t, grid.selectedRowIds());     // Copy (Cut deletes them after)
//   qv::PasteResult r = qv::PasteRecordLines(t, clipboardText);   // each line one new row
//   if (!r.failed.isEmpty()) MsgBox(qv::PasteReport(r), Warning);
//   qv::DeleteRecords(t, ids);                                    // all or none
//   qv::ExportTableCsv(t, file, dataFolder, &error);
//   qv::ReindexResult x = qv::ReindexTable(dm, t);
//
// Clipboard lines hold every field of a row in double quotes (inner quotes doubled), separated by
// commas; the fields the data manager never shows in clear leave it empty.

#include <QList>
#include <QLocale>
#include <QString>

namespace qv {

class TDM;
class TTable;

// The line of the current row.
QString RecordLine(const TTable& table);
// The lines of the rows, in the order given, joined by line breaks. The cursor ends on the last.
QString RecordLines(TTable& table, const QList<qint64>& rowIds);

struct PasteProblem {
    int line = 0; // from 1
    QString reason;
};
struct PasteResult {
    int added = 0;
    QList<PasteProblem> failed;
};
// Appends one row per line: field N (from 0, in table order) gets the line's N-th value read by
// GetField; missing values clear their fields; a blank line appends a row with its defaults.
// Engine-numbered fields are left to the engine. A line that cannot be stored is skipped and
// listed with its reason; the other lines are kept.
PasteResult PasteRecordLines(TTable& table, const QString& text);
// The warning that lists the lines not pasted ("" when every line was pasted).
QString PasteReport(const PasteResult& result);

// Deletes the rows in one transaction: a row refused by a rule keeps every row. Throws the
// refusal (EngineError or the rule's exception). The cursor ends on the first row.
void DeleteRecords(TTable& table, const QList<qint64>& rowIds);

// The rows of the table (in its current order, range and filter) as comma-separated lines
// without a header: every field in double quotes, dates in the locale's short date format with a
// four-digit year, times in its long time format, numbers with its decimal separator.
QString TableCsvText(TTable& table, const QLocale& locale = QLocale::system());
// Writes TableCsvText into a file (replaced only once complete). False with *error set when the
// target is a file of the data folder or cannot be written.
bool ExportTableCsv(TTable& table, const QString& fileName, const QString& dataFolder, QString* error,
                    const QLocale& locale = QLocale::system());

struct ReindexResult {
    int code = 0;    // 0 done; else the engine code
    QString message; // what the user is told
    bool ok() const { return code == 0; }
};
// Rebuilds the table's indexes and refreshes the engine's statistics while holding the database
// for writing, so that it fails with 11013 while another workstation works in it. The room-type
// query and the second general query are closed first and the table is reopened (with repair)
// and the room-type query read again afterwards, whatever the outcome.
ReindexResult ReindexTable(TDM& dm, TTable& table);

} // namespace qv
