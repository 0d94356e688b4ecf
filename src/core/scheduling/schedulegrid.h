#pragma once

// The schedule grid: the tabular image of the weekly timetable from which the CSV export, the
// HTML schedules and the printed schedules are made.
//
//   column 0: start time, column 1: end time, column 2 + i: day column i
//   row 0: header (the day codes over the day columns); row k: time row k
//
// Every cell has a text and a colour (stored colour values, 0x00BBGGRR). A cell's effective
// colour is its own, else its column's, else its row's, else the grid's.
//
//   qv::ScheduleGrid grid;
//   qv::LoadTimeRows(grid, qv::ReadTimeRows(db), "hh:nn");
//   qv::SetDayColumns(grid, qv::DayCodes(config.DaysOfWeek));
//   qv::ClearScheduleGrid(grid);
//   qv::FillScheduleGrid(grid, db, schedule, config.ScheduleScript);   (gridfill.h)

#include "core/scheduling/timerows.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace qv {

class TTable;

constexpr quint32 ColorWhite = 16777215;  // 0xFFFFFF
constexpr quint32 ColorSilver = 12632256; // 0xC0C0C0

class ScheduleGrid {
public:
    static constexpr int FixedColumns = 2;

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    int dayCount() const { return m_columns > FixedColumns ? m_columns - FixedColumns : 0; }
    // Cells of new rows and columns are empty; existing ones are kept.
    void setRowCount(int rows);
    void setColumnCount(int columns);

    // Out-of-range cells read as empty and ignore writes.
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    std::optional<quint32> cellColor(int row, int column) const;
    void setCellColor(int row, int column, std::optional<quint32> color);
    std::optional<quint32> rowColor(int row) const;
    void setRowColor(int row, std::optional<quint32> color);
    std::optional<quint32> columnColor(int column) const;
    void setColumnColor(int column, std::optional<quint32> color);
    quint32 gridColor() const { return m_gridColor; }
    void setGridColor(quint32 color) { m_gridColor = color; }
    quint32 effectiveColor(int row, int column) const;

    // The time rows the grid was given (LoadTimeRows); time row k is grid row k.
    const QList<TimeRow>& timeRows() const { return m_timeRows; }
    void setTimeRows(const QList<TimeRow>& rows) { m_timeRows = rows; }
    // True for a Break row (its row colour is silver).
    bool isBreakRow(int row) const;

    // The texts of a row, from the first column to the last.
    QStringList rowTexts(int row) const;

private:
    struct Cell {
        QString text;
        std::optional<quint32> color;
    };
    struct Row {
        std::vector<Cell> cells;
        std::optional<quint32> color;
    };
    const Cell* at(int row, int column) const;
    Cell* at(int row, int column);

    std::vector<Row> m_rows;
    int m_columns = 0;
    std::vector<std::optional<quint32>> m_columnColors;
    quint32 m_gridColor = ColorWhite;
    QList<TimeRow> m_timeRows;
};

// Sets the row count to the number of time rows + 1, writes the start and end times (in the
// configured time format, e.g. "hh:nn") into columns 0 and 1, and makes every Break row silver
// with its Description in column 2.
void LoadTimeRows(ScheduleGrid& grid, const QList<TimeRow>& rows, const QString& timeFormat);
// Sets the column count to the number of days + 2 and writes the day codes into the header row.
void SetDayColumns(ScheduleGrid& grid, const QStringList& dayCodes);
// Empties the day cells and makes them white, except in Break rows, which return to their own
// silver and Description (a class spanning a break does not leave its text there).
void ClearScheduleGrid(ScheduleGrid& grid);
// Appends one record per grid row, header included, to the Schedule table (open, emptied by the
// caller): Key, StartTime (column 0), EndTime (column 1) and each day column in the field named
// by its day code (codes that name no field are skipped), as decimal colour + TAB + text. Values
// longer than their field are cut to fit. Throws EngineError.
void CopyGridToSchedule(const ScheduleGrid& grid, const QString& key, TTable& schedule);

// The value CopyGridToSchedule stores for a cell, and the two halves read back.
QString ScheduleCellValue(quint32 color, const QString& text);
int CellColor(const QString& value);
QString CellValue(const QString& value);

} // namespace qv
