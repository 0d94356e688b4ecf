/*
 * Copies a query's field names and rows into a flat table model and serves them as text, each load
 * or clear being wrapped in a model reset so that attached views drop their old indexes.
 */
#include "ui/dbkit/querymodel.h"

#include "core/datastore/query.h"

void TQueryModel::load(const qv::TQuery& query) {
    beginResetModel();
    m_fields = query.active() ? query.fieldNames() : QStringList();
    m_rows = query.active() ? query.rows() : QList<QVariantList>();
    endResetModel();
}

void TQueryModel::clear() {
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    endResetModel();
}

int TQueryModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TQueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TQueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const QVariantList& row = m_rows.at(index.row());
    // A row shorter than the field list shows blanks in the columns it lacks.
    const QVariant v = index.column() < row.size() ? row.at(index.column()) : QVariant();
    return v.isNull() ? QString() : v.toString();
}

QVariant TQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return m_fields.value(section);
    // Row numbers count from 1, so section 0 is labelled 1.
    return section + 1;
}
