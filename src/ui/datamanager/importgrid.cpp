/*
 * Holds the records of an import file as a rectangular grid, lets its columns be rearranged and
 * hands the result back for the import. setRecords fills it, the column operations change the
 * names and all rows in step, and source returns the current arrangement. Throughout, m_names and
 * every row have exactly m_columns cells, which is what makes the unchecked list operations valid.
 * Target fields are kept by position, apart from the cells, so moving a column does not move its
 * target.
 */
#include "ui/datamanager/importgrid.h"

void TImportGridModel::setRecords(const QList<qv::CsvRecord>& records, bool firstRowNames, int maxLines) {
    beginResetModel();
    m_names.clear();
    m_rows.clear();
    m_namesRow = firstRowNames;
    m_namesLine = 0;
    m_broken.clear();
    // A negative limit takes everything; a limit of 20 on 5 records takes 5.
    const qsizetype n = maxLines < 0 ? records.size() : std::min<qsizetype>(maxLines, records.size());
    // As many columns as the widest line, so that no line's last values are dropped.
    m_columns = 0;
    for (qsizetype i = 0; i < n; ++i) {
        m_columns = std::max(m_columns, int(records[i].fields.size()));
        // Broken records are collected in addition: they still become rows below, and those beyond
        // the limit are not noted.
        if (!records[i].problem.isEmpty()) m_broken << records[i];
    }
    for (qsizetype i = 0; i < n; ++i) {
        // Short lines are padded: with a widest line of 4 values, a line of 2 gets two empty
        // cells.
        QStringList cells = records[i].fields.mid(0, m_columns);
        while (cells.size() < m_columns)
            cells << QString();
        if (i == 0 && firstRowNames) {
            m_names = cells;
            m_namesLine = records[i].line;
        } else {
            m_rows << qv::ImportRow{records[i].line, cells};
        }
    }
    if (!firstRowNames) m_names = QStringList(m_columns, QString());
    endResetModel();
}

void TImportGridModel::setTargets(const QStringList& fields) {
    m_targets = fields;
    // An empty grid has no section to announce; the range would run from 0 to -1.
    if (m_columns > 0) emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

int TImportGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TImportGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant TImportGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    return m_rows.value(index.row()).cells.value(index.column());
}

QVariant TImportGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole) return m_rows.value(section).line; // the file line
        return {};
    }
    if (role != Qt::DisplayRole || section < 0 || section >= m_columns) return {};
    const QString name = m_names.value(section);
    // Until targets are set the header is the bare name. Afterwards it has two lines, with a dash
    // for a column that goes nowhere or lies past the end of the list.
    if (m_targets.isEmpty()) return name;
    const QString target = m_targets.value(section);
    return name + QLatin1Char('\n') + QString::fromUtf8("\u2192 ") +
           (target.isEmpty() ? QStringLiteral("-") : target);
}

void TImportGridModel::insertEmptyColumn(int column) {
    // Out-of-range positions are pulled in: with 3 columns, 9 becomes 3 and appends, -1 becomes 0.
    column = std::clamp(column, 0, m_columns);
    beginResetModel();
    m_names.insert(column, QString());
    for (qv::ImportRow& r : m_rows)
        r.cells.insert(column, QString());
    ++m_columns;
    endResetModel();
}

void TImportGridModel::deleteColumn(int column) {
    if (column < 0 || column >= m_columns) return;
    beginResetModel();
    if (m_columns == 1) {
        m_names[0].clear();
        for (qv::ImportRow& r : m_rows)
            r.cells[0].clear();
    } else {
        m_names.removeAt(column);
        for (qv::ImportRow& r : m_rows)
            r.cells.removeAt(column);
        --m_columns;
    }
    endResetModel();
}

void TImportGridModel::moveColumn(int from, int to) {
    // Both positions are checked first because QList::move needs valid indexes. Moving 0 to 2
    // turns A, B, C into B, C, A.
    if (from == to || from < 0 || to < 0 || from >= m_columns || to >= m_columns) return;
    beginResetModel();
    m_names.move(from, to);
    for (qv::ImportRow& r : m_rows)
        r.cells.move(from, to);
    endResetModel();
}

int TImportGridModel::longestCell(int column) const {
    qsizetype n = m_names.value(column).size();
    for (const qv::ImportRow& r : m_rows)
        n = std::max(n, r.cells.value(column).size());
    return int(n);
}

qv::ImportSource TImportGridModel::source() const {
    qv::ImportSource s;
    // Without a names row, names and namesLine stay at their defaults, even though m_names holds
    // empty strings for the grid.
    if (m_namesRow) {
        s.names = m_names;
        s.namesLine = m_namesLine;
    }
    s.rows = m_rows;
    s.broken = m_broken;
    return s;
}
