/*
 * Renders the schedule grid as CSV text row by row and hands the finished UTF-8 bytes to
 * WriteFileAtomically in one piece.
 */
#include "core/scheduling/csvexport.h"

#include "core/scheduling/schedulegrid.h"

#include "core/common/files.h"

namespace qv {

QString CsvLine(const QStringList& cells) {
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) line += QLatin1Char(',');
        QString cell = cells[i];
        // Inner quotes are doubled before the outer ones are added, or those would be doubled too:
        // a "b" becomes "a ""b""".
        cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
        line += QLatin1Char('"') + cell + QLatin1Char('"');
    }
    return line;
}

QString ScheduleGridCsv(const ScheduleGrid& grid) {
    QString text;
    for (int row = 0; row < grid.rowCount(); ++row)
        text += CsvLine(grid.rowTexts(row)) + QLatin1String("\r\n");
    return text;
}

bool WriteScheduleGridCsv(const ScheduleGrid& grid, const QString& fileName, QString* error) {
    return WriteFileAtomically(fileName, ScheduleGridCsv(grid).toUtf8(), error);
}

} // namespace qv
