#pragma once

// The rows a query read, for a read-only grid (the data manager's SQL file result). The model
// keeps its own copy, so the query may be closed or reused afterwards.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

namespace qv {
class TQuery;
}

class TQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Takes the query's columns and rows (none when it is not open).
    void load(const qv::TQuery& query);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};
