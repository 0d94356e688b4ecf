#pragma once

// The cells of an import file as the wizard's grids show them: the preview of the first lines
// and the arrangement grid, whose columns the user inserts, deletes and drags into the order of
// the table's fields. The header row holds the file's first line when it gives the names; under
// each name the grid shows the field the column goes to.

#include "core/datamanager/csvimport.h"

#include <QAbstractTableModel>

class TImportGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The records (at most maxLines of them; all with -1); the first one gives the header row
    // when firstRowNames. The column count is the widest line's.
    void setRecords(const QList<qv::CsvRecord>& records, bool firstRowNames, int maxLines = -1);
    // The fields the columns go to ("" for none), shown under the names.
    void setTargets(const QStringList& fields);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // An empty column at this position (the end for column == columnCount()).
    void insertEmptyColumn(int column);
    // Removes the column; the last one left is only emptied.
    void deleteColumn(int column);
    void moveColumn(int from, int to);
    // Characters of the longest cell of the column, its name included.
    int longestCell(int column) const;

    const QStringList& names() const { return m_names; }
    bool namesRow() const { return m_namesRow; }
    // What the grid holds, for the import.
    qv::ImportSource source() const;

private:
    QStringList m_names;
    bool m_namesRow = false;
    int m_namesLine = 0;
    QList<qv::ImportRow> m_rows;
    QList<qv::CsvRecord> m_broken;
    QStringList m_targets;
    int m_columns = 0;
};
