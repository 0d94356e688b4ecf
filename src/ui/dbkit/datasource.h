#pragma once

// TDataSource joins the data-aware controls of a window to one table component: the grid, the
// navigator and the form controls of a page watch it, and it tells them when rows came or went
// (a delete, a refresh, a change of order) as opposed to a move or an edit of the current row,
// which the table itself signals.
//
//   TDataSource ds;
//   ds.setDataSet(&dm.tblClasses);
//   connect(&ds, &TDataSource::dataChanged, ...);   // current row, its values or the state
//   connect(&ds, &TDataSource::rowsChanged, ...);   // reload everything shown
//   ds.updateRecord();                              // controls write what the user typed

#include "core/datastore/table.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr);

    qv::TTable* dataSet() const { return m_table; }
    void setDataSet(qv::TTable* table);

    // Pending typed values of the attached controls go into the record (before a post or a
    // move). Returns false when a control refused its value (it has told the user).
    bool updateRecord();
    // A control with a pending value registers what writes it; the returned id removes it.
    int addEditor(std::function<bool()> writePending);
    void removeEditor(int id);

    // Rows were added, deleted or reordered behind the current one.
    void notifyRowsChanged() { emit rowsChanged(); }

signals:
    void dataSetChanged();
    void dataChanged();
    void rowsChanged();

private:
    QPointer<qv::TTable> m_table;
    QMetaObject::Connection m_conn;
    std::vector<std::pair<int, std::function<bool()>>> m_editors;
    int m_nextEditor = 1;
};
