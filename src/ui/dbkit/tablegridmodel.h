#pragma once

// The rows of a table component for a grid, read a page at a time. Only the row identities of
// the component's current order are read up front (one integer per row); the values of a row
// are read when the grid shows it, a page of rows per statement, and few pages are kept. The
// component's own cursor is the grid's current row: edits go through it, so every rule of the
// data module applies, and the row being edited (or inserted, shown last) shows the edit buffer.
//
//   TTableGridModel m(&dataSource);     // follows dataSource's table
//   m.currentRow();                     // the view row of the component's cursor
//   m.setData(m.index(r, c), value);    // moves the cursor to row r (posting an edit) and edits

#include "core/datastore/schema.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QVector>

class TDataSource;
namespace qv {
class TTable;
}

class TTableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TTableGridModel(TDataSource* source, QObject* parent = nullptr);

    static constexpr int PageSize = 100;
    static constexpr int MaxPages = 40;

    qv::TTable* table() const;
    // Re-reads the order of the rows and drops every cached row.
    void reload();

    int rowOfId(qint64 id) const { return m_index.value(id, -1); }
    qint64 idOfRow(int row) const { return row >= 0 && row < m_ids.size() ? m_ids[row] : -1; }
    bool isNewRow(int row) const { return m_newRow && row == m_ids.size(); }
    // The view row of the component's current row; -1 when it has none.
    int currentRow() const;
    const qv::FieldDef* fieldAt(int column) const;
    int columnOfField(const QString& field) const;
    // The text of a row's first field (the range selection compares it).
    QString firstFieldText(int row) const;
    // Rows whose values are held in memory now (a measure for tests and benchmarks).
    int cachedRowCount() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Puts the component's cursor on a view row: writes pending control values and posts an
    // edit of another row (leaving an unchanged new row cancels it). False, with the reason
    // shown to the user, when the edit could not be posted; the cursor then stays.
    bool moveCursorTo(int row);
    // Whether a write since clearWriteRefused() was refused (the user was told why).
    bool writeRefused() const { return m_writeRefused; }
    void clearWriteRefused() { m_writeRefused = false; }

signals:
    // The component's cursor is now on this view row.
    void currentRowChanged(int row);

private:
    void onDataSetChanged();
    void onDataChanged();
    void readStructure();
    QVector<qint64> readIds() const;
    const QVariantList* cachedRow(int row) const;
    QVariant storedAt(int row, int column) const;
    bool rowFromBuffer(int row) const;

    TDataSource* m_source;
    QList<qv::FieldDef> m_fields;
    QString m_tableName;
    QVector<qint64> m_ids;
    QHash<qint64, int> m_index;
    bool m_newRow = false;
    int m_lastState = 0;
    int m_lastCurrent = -1;
    bool m_writeRefused = false;
    mutable QHash<int, QHash<qint64, QVariantList>> m_pages;
    mutable QList<int> m_pageUse; // most recently used last
};
