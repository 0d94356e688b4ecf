/*
 * Keeps a grid of texts and optional colours in memory and writes it row by row to a table.
 * LoadTimeRows supplies the rows and times, SetDayColumns the day columns and header, and
 * ClearScheduleGrid resets the day cells before a new fill. The two loaders work in either order,
 * because each makes the rows or columns it finds missing. A Break row is known only by its silver
 * row colour, so recolouring a row changes how it is treated. CopyGridToSchedule finds its fields
 * through the header row, so the day columns must be set before it runs.
 */
#include "core/scheduling/schedulegrid.h"

#include "core/datastore/table.h"
#include "core/scheduling/timerows.h"

#include <QStringList>

namespace qv {

void ScheduleGrid::setRowCount(int rows) {
    // A negative count would become a huge size in the cast below.
    rows = std::max(rows, 0);
    m_rows.resize(size_t(rows));
    // Every row must hold exactly m_columns cells, because at() checks a column against m_columns
    // and not against the row's own size.
    for (Row& r : m_rows)
        r.cells.resize(size_t(m_columns));
}

void ScheduleGrid::setColumnCount(int columns) {
    m_columns = std::max(columns, 0);
    for (Row& r : m_rows)
        r.cells.resize(size_t(m_columns));
    m_columnColors.resize(size_t(m_columns));
}

// The pointer is good only until the next change of the row or column count, which may move the
// cells.
const ScheduleGrid::Cell* ScheduleGrid::at(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns) return nullptr;
    return &m_rows[size_t(row)].cells[size_t(column)];
}

ScheduleGrid::Cell* ScheduleGrid::at(int row, int column) {
    // Shares the bounds test of the const version; dropping const is allowed because this object
    // is not const here.
    return const_cast<Cell*>(static_cast<const ScheduleGrid*>(this)->at(row, column));
}

QString ScheduleGrid::cell(int row, int column) const {
    const Cell* c = at(row, column);
    return c ? c->text : QString();
}

void ScheduleGrid::setCell(int row, int column, const QString& text) {
    if (Cell* c = at(row, column)) c->text = text;
}

// An empty result means either a cell without its own colour or a position outside the grid.
std::optional<quint32> ScheduleGrid::cellColor(int row, int column) const {
    const Cell* c = at(row, column);
    return c ? c->color : std::nullopt;
}

void ScheduleGrid::setCellColor(int row, int column, std::optional<quint32> color) {
    if (Cell* c = at(row, column)) c->color = color;
}

std::optional<quint32> ScheduleGrid::rowColor(int row) const {
    if (row < 0 || row >= rowCount()) return std::nullopt;
    return m_rows[size_t(row)].color;
}

void ScheduleGrid::setRowColor(int row, std::optional<quint32> color) {
    if (row >= 0 && row < rowCount()) m_rows[size_t(row)].color = color;
}

std::optional<quint32> ScheduleGrid::columnColor(int column) const {
    if (column < 0 || column >= m_columns) return std::nullopt;
    return m_columnColors[size_t(column)];
}

void ScheduleGrid::setColumnColor(int column, std::optional<quint32> color) {
    if (column >= 0 && column < m_columns) m_columnColors[size_t(column)] = color;
}

// The column is asked before the row, so in a coloured column a Break cell without its own colour
// shows the column's colour, not silver.
quint32 ScheduleGrid::effectiveColor(int row, int column) const {
    if (const auto c = cellColor(row, column)) return *c;
    if (const auto c = columnColor(column)) return *c;
    if (const auto c = rowColor(row)) return *c;
    return m_gridColor;
}

bool ScheduleGrid::isBreakRow(int row) const {
    // An empty optional never equals a colour, so uncoloured and out-of-range rows give false.
    return rowColor(row) == ColorSilver;
}

QStringList ScheduleGrid::rowTexts(int row) const {
    QStringList texts;
    texts.reserve(m_columns);
    for (int c = 0; c < m_columns; ++c)
        texts << cell(row, c);
    return texts;
}

void LoadTimeRows(ScheduleGrid& grid, const QList<TimeRow>& rows, const QString& timeFormat) {
    const QString format = QtTimeFormat(timeFormat);
    // The extra row is the header: 8 time rows make 9 grid rows, and grid row 1 shows rows[0].
    grid.setRowCount(int(rows.size()) + 1);
    if (grid.columnCount() < ScheduleGrid::FixedColumns) grid.setColumnCount(ScheduleGrid::FixedColumns);
    grid.setTimeRows(rows);
    for (int k = 1; k <= rows.size(); ++k) {
        const TimeRow& r = rows[k - 1];
        grid.setCell(k, 0, r.startTime.toString(format));
        grid.setCell(k, 1, r.endTime.toString(format));
        // Other rows are cleared explicitly, so a row that was a Break before a reload does not
        // stay silver.
        grid.setRowColor(k, r.isBreak ? std::optional<quint32>(ColorSilver) : std::nullopt);
        // Without a day column this write is ignored; SetDayColumns makes up for it later.
        if (r.isBreak) grid.setCell(k, ScheduleGrid::FixedColumns, r.description);
    }
}

void SetDayColumns(ScheduleGrid& grid, const QStringList& dayCodes) {
    // Must be read before the column count changes, as afterwards the grid always looks as if it
    // had its day columns.
    const bool firstDayIsNew = grid.columnCount() <= ScheduleGrid::FixedColumns;
    grid.setColumnCount(int(dayCodes.size()) + ScheduleGrid::FixedColumns);
    if (grid.rowCount() == 0) grid.setRowCount(1);
    // Time rows loaded before there was a day column still show their break's description.
    if (firstDayIsNew)
        for (int k = 1; k < grid.rowCount() && k <= grid.timeRows().size(); ++k)
            if (grid.timeRows()[k - 1].isBreak)
                grid.setCell(k, ScheduleGrid::FixedColumns, grid.timeRows()[k - 1].description);
    for (int i = 0; i < dayCodes.size(); ++i)
        grid.setCell(0, ScheduleGrid::FixedColumns + i, dayCodes[i]);
}

void ClearScheduleGrid(ScheduleGrid& grid) {
    const QList<TimeRow>& rows = grid.timeRows();
    for (int row = 1; row < grid.rowCount(); ++row) {
        // Taken from the row colour, which this function leaves alone, so clearing can be
        // repeated.
        const bool isBreak = grid.isBreakRow(row);
        for (int col = ScheduleGrid::FixedColumns; col < grid.columnCount(); ++col) {
            QString text;
            if (isBreak && col == ScheduleGrid::FixedColumns && row - 1 < rows.size())
                text = rows[row - 1].description;
            grid.setCell(row, col, text);
            // Break cells lose their own colour so that the row's silver can show. Other cells get
            // an explicit white, which hides any column or row colour.
            grid.setCellColor(row, col, isBreak ? std::nullopt : std::optional<quint32>(ColorWhite));
        }
    }
}

// White with the text Math gives "16777215", a tab, then "Math".
QString ScheduleCellValue(quint32 color, const QString& text) {
    return QString::number(color) + QLatin1Char('\t') + text;
}

int CellColor(const QString& value) {
    const qsizetype tab = value.indexOf(QLatin1Char('\t'));
    bool ok = false;
    // Without a tab the number part is empty, toInt fails and the result is white, as it is for a
    // part that is not a number.
    const int color = (tab < 0 ? QString() : value.left(tab)).trimmed().toInt(&ok);
    return ok ? color : int(ColorWhite);
}

QString CellValue(const QString& value) {
    const qsizetype tab = value.indexOf(QLatin1Char('\t'));
    // Cuts at the first tab only, so tabs within the text survive; a value without a tab is all
    // text.
    return tab < 0 ? value : value.mid(tab + 1);
}

void CopyGridToSchedule(const ScheduleGrid& grid, const QString& key, TTable& schedule) {
    auto put = [&schedule](const QString& field, const QString& value) {
        // The limit covers the colour prefix too: in a field of 20, white takes 8 digits and a
        // tab, leaving 11 characters of text. A size of 0 means no cut.
        const int size = schedule.fieldDef(field).size;
        schedule.setValue(field, size > 0 ? value.left(size) : value);
    };
    for (int row = 0; row < grid.rowCount(); ++row) {
        schedule.append();
        put(QStringLiteral("Key"), key);
        put(QStringLiteral("StartTime"), ScheduleCellValue(grid.effectiveColor(row, 0), grid.cell(row, 0)));
        put(QStringLiteral("EndTime"), ScheduleCellValue(grid.effectiveColor(row, 1), grid.cell(row, 1)));
        for (int col = ScheduleGrid::FixedColumns; col < grid.columnCount(); ++col) {
            // The first two characters of the header name the field, so "Monday" would go to "Mo";
            // shorter headers are skipped.
            const QString code = grid.cell(0, col).left(2);
            if (code.size() < 2 || !schedule.hasField(code)) continue;
            put(code, ScheduleCellValue(grid.effectiveColor(row, col), grid.cell(row, col)));
        }
        schedule.post();
    }
}

} // namespace qv
