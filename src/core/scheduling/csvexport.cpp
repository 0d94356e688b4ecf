#include "core/scheduling/csvexport.h"

#include "core/scheduling/schedulegrid.h"

#include <QSaveFile>

namespace qv {

QString CsvLine(const QStringList& cells) {
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) line += QLatin1Char(',');
        QString cell = cells[i];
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
    QSaveFile file(fileName);
    const QByteArray data = ScheduleGridCsv(grid).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace qv
