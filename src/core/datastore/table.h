#pragma once

// A table component: a cursor on one table, through which single-row work goes. It never loads
// a whole table: finds and moves run indexed single-row statements; only next()/prior() keep the
// row identities of the current order (not the rows) once iteration starts.
//
//   qv::TTable& t = dm.tblClasses;         // the data module's shared component
//   dm.OpenTable(t);                       // opens (repairing a damaged table), or no-op
//   t.setIndexName("");                    // "" = primary index; else a named index ("Room")
//   if (t.findKey({"MATH101"})) {          // exact match on the leading index fields
//       QString room = t.text("Room");     // "" for NULL
//       t.edit();
//       t.setValue("Room", "B12");         // type-checked; runs field-change hooks
//       t.post();                          // before-post hooks, required fields, then UPDATE
//   }
//   t.append(); t.setValue("Class", "X"); ...; t.post();   // defaults applied at append()
//   for (bool ok = t.first(); ok; ok = t.next()) ...       // iterate in index order
//   t.setRange({"Smith"}); ... t.cancelRange();            // limit to leading index fields
//
// Hooks let other code attach rules:
//   t.addBeforePost([](qv::TTable& t) { ... throw to refuse ... });
//   t.addBeforeWrite(...);     // inside the post's transaction, right before the row is written
//   t.addBeforeDelete(...); t.addAfterPost(...); t.addAfterDelete(...);
//   t.addFieldChange("Class", [](qv::TTable& t, const QString& field, const QVariant& previous) {
//       // fires when the field's value actually changes in the edit buffer;
//       // t.state(), t.oldValue(field) = value when edit() began
//   });
//
// Failures throw qv::EngineError: 9729 duplicate key, 9732 required field empty (the message
// names the field), 9731 a value that does not fit, 11013 locked/busy, 10244 closed table.
// Navigating or refreshing while editing posts the edit first (as a data-aware cursor does);
// close() discards it.

#include "core/datastore/keysetsql.h"
#include "core/datastore/schema.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QVector>
#include <functional>

namespace qv {

class TDatabase;

class TTable : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using RowHook = std::function<void(TTable&)>;
    using FieldHook = std::function<void(TTable&, const QString& field, const QVariant& previous)>;

    // tableName may be empty for a spare component whose table is set later.
    TTable(TDatabase& db, const QString& tableName, QObject* parent = nullptr);
    ~TTable() override;

    TDatabase& database() const { return m_db; }
    QString tableName() const { return m_tableName; }
    void setTableName(const QString& name); // closes the component first
    // The table's definition (null for a table the definitions do not know).
    const TableDef* definition() const;

    // --- open / close
    void open();  // throws EngineError; see TDM::OpenTable for the repairing open
    void close(); // discards an unposted edit
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool exists() const; // the table is in the database
    // Re-reads the current row (posting an edit first); drops the cached order.
    void refresh();
    // Nothing to do on this engine: a committed change is on disk.
    void flushBuffers() {}

    // --- structure, read from the database when the component opens
    const QList<FieldDef>& fieldDefs() const { return m_fields; }
    int fieldIndex(const QString& name) const; // case-insensitive; -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    const FieldDef& fieldDef(const QString& name) const; // throws when absent
    const QList<IndexDef>& indexDefs() const { return m_indexes; }
    void updateIndexDefs(); // re-reads the index list

    // --- order and limits
    void setIndexName(const QString& name); // "" = primary index (rowid order when none)
    QString indexName() const { return m_indexName; }
    QStringList indexFields() const; // fields of the current index
    // Limits the rows to those whose leading fields of the current index equal `values`.
    void setRange(const QVariantList& values);
    void cancelRange();
    bool ranged() const { return m_ranged; }
    // Limits the rows by an SQL condition typed by a user (run as typed); "" removes it.
    void setFilter(const QString& condition);
    QString filter() const { return m_filter; }

    // --- cursor
    bool first();
    bool last();
    bool next();  // false (and eof()) past the last row
    bool prior(); // false (and bof()) before the first row
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool hasRow() const { return m_rowId >= 0 || m_state == State::Insert; }
    // Row identities of the rows in the current order, range and filter (what next() walks).
    QVector<qint64> orderedRowIds();
    bool isEmpty();
    int recordCount();
    // Exact match on the leading fields of the current index; on failure the cursor stays.
    bool findKey(const QVariantList& key);
    // First row whose key is at or after `key` in the current index order.
    bool findNearest(const QVariantList& key);
    // First row (in the current order) whose fields equal the values.
    bool locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive = false);
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive = false) {
        return locate(QStringList{field}, QVariantList{value}, caseInsensitive);
    }
    qint64 rowId() const { return m_rowId; }
    bool gotoRowId(qint64 id);

    // --- field values of the current row (or of the edit buffer)
    QVariant value(const QString& field) const; // typed (see storage.h fromStorage); "" for NULL text
    QVariant storedValue(const QString& field) const;
    QString text(const QString& field) const; // display/export text; "" for NULL
    qlonglong intValue(const QString& field) const { return value(field).toLongLong(); }
    bool boolValue(const QString& field) const { return value(field).toBool(); }
    double doubleValue(const QString& field) const { return value(field).toDouble(); }
    QDate dateValue(const QString& field) const { return value(field).toDate(); }
    QTime timeValue(const QString& field) const { return value(field).toTime(); }
    QDateTime dateTimeValue(const QString& field) const { return value(field).toDateTime(); }
    bool isNull(const QString& field) const;
    // Value of the field when edit() began (null in a new row).
    QVariant oldValue(const QString& field) const;

    // --- editing
    void edit();
    void append(); // a new row with the fields' defaults
    void insert() { append(); }
    void setValue(const QString& field, const QVariant& value);
    void clear(const QString& field) { setValue(field, QVariant()); }
    void post();
    void cancel();
    void deleteRecord(); // the cursor moves to the following row (or the previous one at the end)
    bool modified() const;

    // --- hooks
    void addBeforePost(RowHook hook) { m_beforePost.push_back(std::move(hook)); }
    // Runs after the before-post hooks and the row's own checks, inside the transaction that
    // writes the row: what it writes commits with the row, and rolls back when the row's write
    // fails or the hook throws.
    void addBeforeWrite(RowHook hook) { m_beforeWrite.push_back(std::move(hook)); }
    void addAfterPost(RowHook hook) { m_afterPost.push_back(std::move(hook)); }
    void addBeforeDelete(RowHook hook) { m_beforeDelete.push_back(std::move(hook)); }
    // Runs once a row is deleted, with the cursor already on its neighbour.
    void addAfterDelete(RowHook hook) { m_afterDelete.push_back(std::move(hook)); }
    void addFieldChange(const QString& field, FieldHook hook);
    void clearHooks();

    // --- data-aware controls: while disabled, no dataChanged() is sent
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

signals:
    // The current row, its content or the rows themselves changed.
    void dataChanged();

private:
    void requireActive() const;
    const SqlDialect& dialect() const;
    void checkBrowseMode();
    void readStructure();
    const IndexDef* currentIndex() const;
    KeyOrder keyOrder() const;
    SqlCondition baseCondition() const;
    QString columnList() const;
    SqlCondition keyCondition(const QStringList& fields, const QVariantList& values, bool nocase) const;
    SqlCondition afterCondition(const QVariantList& key, qint64 rowid, bool inclusive, bool before) const;
    bool moveToFirstWhere(const SqlCondition& extra, bool reverse);
    bool step(bool backwards);
    bool loadRow(qint64 rowid);
    void setNoRow();
    void ensureOrder();
    void dropOrder();
    void notify();
    void checkUnique();
    QVariantList currentKey(const QVariantList& values) const;

    TDatabase& m_db;
    QString m_tableName;
    QList<FieldDef> m_fields;
    QHash<QString, int> m_fieldIndex;
    QList<IndexDef> m_indexes;
    QString m_indexName;
    bool m_ranged = false;
    QVariantList m_range;
    QString m_filter;

    State m_state = State::Inactive;
    qint64 m_rowId = -1;
    qint64 m_insertFrom = -1; // row to return to when an insert is cancelled
    QVariantList m_values;    // stored forms
    QVariantList m_old;
    QVector<bool> m_changed;
    bool m_eof = true;
    bool m_bof = true;
    bool m_orderValid = false;
    QVector<qint64> m_order;
    int m_pos = -1;
    int m_controlsDisabled = 0;

    std::vector<RowHook> m_beforePost, m_beforeWrite, m_afterPost, m_beforeDelete, m_afterDelete;
    std::vector<std::pair<QString, FieldHook>> m_fieldHooks;
};

} // namespace qv
