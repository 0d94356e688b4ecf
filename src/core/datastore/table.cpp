/*
 * Implements a cursor on one table that reads, searches, edits and deletes rows in the order of
 * the current index. open reads the structure and moves the state from Inactive to Browse; edit
 * and append lead to Edit and Insert, post and cancel lead back. The current row is held in stored
 * form, converted by toStorage when a field is set and by fromStorage when it is read. Moves
 * either query for one row next to a key or walk a cached list of row ids, which dropOrder
 * discards when the index, limits or keys change. Cursor moves first post a pending edit.
 */
#include "core/datastore/table.h"

#include "core/datastore/database.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/keysetsql.h"
#include "core/datastore/serverdialect.h"
#include "core/datastore/sqldialect.h"
#include "core/datastore/storage.h"

#include <QSqlQuery>

namespace qv {
namespace {

using D = SqlDialect;

// An invalid variant and a null one both count as NULL, and two NULLs are equal, unlike in SQL.
bool sameStored(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn;
    return a == b;
}

// A search key compared with a field: too long a text simply matches nothing, so no size check.
QVariant searchForm(const FieldDef& f, const QVariant& v) {
    // Works on a copy, so the real field keeps its size. A value of the wrong type still throws.
    FieldDef loose = f;
    loose.size = 0;
    return toStorage(loose, v);
}

} // namespace

TTable::TTable(TDatabase& db, const QString& tableName, QObject* parent)
    : QObject(parent), m_db(db), m_tableName(tableName) {}

TTable::~TTable() = default;

const TableDef* TTable::definition() const {
    return FindTableDef(m_tableName);
}

void TTable::setTableName(const QString& name) {
    // Closing comes first, while the field list still describes the old table. Index, range and
    // filter are then cleared because they name fields of that table; registered hooks stay.
    close();
    m_tableName = name;
    m_fields.clear();
    m_fieldIndex.clear();
    m_indexes.clear();
    m_indexName.clear();
    m_ranged = false;
    m_range.clear();
    m_filter.clear();
}

bool TTable::exists() const {
    return m_db.connected() && m_db.tableExists(m_tableName);
}

const SqlDialect& TTable::dialect() const {
    return m_db.dialect();
}

void TTable::requireActive() const {
    if (m_state == State::Inactive)
        throw EngineError(
            EngineCode::TableNotOpen,
            QStringLiteral("Cannot perform this operation on the closed table '%1'").arg(m_tableName));
}

// Called before the cursor moves. If post throws, the exception passes through the caller, so the
// move does not happen and the edit stays pending.
void TTable::checkBrowseMode() {
    if (m_state == State::Edit || m_state == State::Insert) post();
}

void TTable::notify() {
    if (!m_controlsDisabled) emit dataChanged();
}

void TTable::enableControls() {
    // Disabling nests through the counter. The last matching enable sends one signal in place of
    // those held back, and a surplus call does nothing.
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0) notify();
}

// ---------------------------------------------------------------- structure

void TTable::readStructure() {
    // The columns come from the database itself. The program's own definition, which may be
    // absent, only adds descriptions and defaults.
    const TableDef* def = definition();
    m_fields.clear();
    m_fieldIndex.clear();
    QSqlQuery& q = m_db.prepared(dialect().columnsQuery());
    m_db.run(q, {m_tableName});
    while (q.next()) {
        FieldDef f =
            dialect().fieldFromColumn({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0,
                                       q.value(3).toString(), q.value(4).toInt() == 1});
        if (def) {
            // A type that differs from the definition leaves the field as the database describes
            // it, since a default meant for another type might not fit.
            if (const FieldDef* known = def->field(f.name); known && known->type == f.type) {
                f.description = known->description;
                if (!known->defaultValue.isEmpty()) f.defaultValue = known->defaultValue;
            }
        }
        // Keys are lower case to match the lookup in fieldIndex.
        m_fieldIndex.insert(f.name.toLower(), int(m_fields.size()));
        m_fields << f;
    }
    q.finish();
    updateIndexDefs();
}

void TTable::updateIndexDefs() {
    m_indexes.clear();
    // The index names are collected and their query finished before the column query runs once for
    // each index.
    QList<QPair<QString, bool>> physical;
    {
        QSqlQuery& q = m_db.prepared(dialect().indexesQuery());
        m_db.run(q, {m_tableName});
        while (q.next())
            physical << qMakePair(q.value(0).toString(), q.value(1).toInt() != 0);
        q.finish();
    }
    for (const auto& [name, unique] : physical) {
        bool ours = false;
        IndexDef idx;
        idx.name = D::logicalIndexName(m_tableName, name, &ours);
        // An index that follows the program's naming and has an empty logical name is the primary
        // one.
        idx.primary = ours && idx.name.isEmpty();
        idx.unique = unique;
        QSqlQuery& q = m_db.prepared(dialect().indexColumnsQuery());
        m_db.run(q, {name});
        while (q.next()) {
            idx.fields << q.value(0).toString();
            // One flag serves the whole index: a single descending column marks all of it, and
            // likewise for a caseless collation below.
            if (q.value(1).toInt()) idx.descending = true;
            if (dialect().isCaselessCollation(q.value(2).toString())) idx.caseInsensitive = true;
        }
        q.finish();
        if (idx.primary)
            m_indexes.prepend(idx);
        else
            m_indexes << idx;
    }
}

int TTable::fieldIndex(const QString& name) const {
    return m_fieldIndex.value(name.toLower(), -1);
}

const FieldDef& TTable::fieldDef(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) {
        // With no fields read yet, a closed table is the likelier cause, so that error is reported
        // first. After a close the field list remains, and an unknown name gives the error below.
        if (m_fields.isEmpty()) requireActive();
        throw EngineError(EngineCode::General,
                          QStringLiteral("Field '%1' not found in table '%2'").arg(name, m_tableName));
    }
    return m_fields[i];
}

// An empty index name selects the primary index, and a primary index is never matched by name.
// Returns null if nothing fits. The pointer leads into m_indexes, so it must not be kept across
// updateIndexDefs.
const IndexDef* TTable::currentIndex() const {
    for (const IndexDef& i : m_indexes) {
        if (m_indexName.isEmpty() ? i.primary
                                  : (!i.primary && i.name.compare(m_indexName, Qt::CaseInsensitive) == 0))
            return &i;
    }
    return nullptr;
}

QStringList TTable::indexFields() const {
    const IndexDef* i = currentIndex();
    return i ? i->fields : QStringList();
}

QString TTable::columnList() const {
    // The row id comes first; loadRow relies on this and reads field i from column i + 1.
    QStringList cols{dialect().rowId()};
    for (const FieldDef& f : m_fields)
        cols << D::quote(f.name);
    return cols.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- open / close

void TTable::open() {
    if (active()) return;
    m_db.requireConnected();
    const QString actual = m_db.tableName(m_tableName);
    if (actual.isEmpty())
        throw EngineError(EngineCode::NotFound, QStringLiteral("Table '%1' does not exist").arg(m_tableName));
    // From here on the name has the spelling the database returned.
    m_tableName = actual;
    readStructure();
    // An index name set while the table was closed has not been checked yet, as setIndexName only
    // stores it then.
    if (!m_indexName.isEmpty() && !currentIndex())
        throw EngineError(
            EngineCode::General,
            QStringLiteral("Index '%1' not found for table '%2'").arg(m_indexName, m_tableName));
    // first() refuses an inactive table, so the state has to change beforehand; the catch puts it
    // back if the first read fails.
    m_state = State::Browse;
    dropOrder();
    try {
        first();
    } catch (...) {
        m_state = State::Inactive;
        throw;
    }
}

void TTable::close() {
    if (m_state == State::Inactive) return;
    // Pending changes are dropped here, not posted. Call post first to keep them.
    m_state = State::Inactive;
    setNoRow();
    dropOrder();
    notify();
}

void TTable::refresh() {
    requireActive();
    checkBrowseMode();
    dropOrder();
    if (m_rowId >= 0) {
        const QVariantList key = currentKey(m_values);
        const qint64 id = m_rowId;
        // A row that still exists is simply read again. If it is gone, the cursor goes to the next
        // row after its old key, or to the last row when nothing follows.
        if (!loadRow(id) && !moveToFirstWhere(afterCondition(key, id, false, false), false)) last();
    } else {
        first();
    }
    notify();
}

// ---------------------------------------------------------------- order and limits

void TTable::setIndexName(const QString& name) {
    if (active()) {
        checkBrowseMode();
        const QString previous = m_indexName;
        // currentIndex looks at m_indexName, so the new name is put in place for the test and the
        // old one restored before throwing. The empty name is accepted even without a primary
        // index.
        m_indexName = name;
        if (!currentIndex() && !(name.isEmpty())) {
            m_indexName = previous;
            throw EngineError(EngineCode::General,
                              QStringLiteral("Index '%1' not found for table '%2'").arg(name, m_tableName));
        }
    }
    m_indexName = name;
    // The range values belonged to the fields of the previous index. The current row stays where
    // it is.
    m_ranged = false;
    m_range.clear();
    dropOrder();
}

void TTable::setRange(const QVariantList& values) {
    requireActive();
    checkBrowseMode();
    // Fewer values than index fields are allowed: with an index on two fields, one value limits
    // the first field and leaves the second open.
    if (values.size() > indexFields().size() && !(indexFields().isEmpty() && values.isEmpty()))
        throw EngineError(
            EngineCode::General,
            QStringLiteral("Too many range values for the index of table '%1'").arg(m_tableName));
    m_range = values;
    m_ranged = true;
    dropOrder();
    first();
}

void TTable::cancelRange() {
    if (!m_ranged) return;
    m_ranged = false;
    m_range.clear();
    dropOrder();
    if (active()) {
        checkBrowseMode();
        // Stays on the current row if it can still be read, since lifting a limit does not exclude
        // it.
        if (m_rowId < 0 || !loadRow(m_rowId)) first();
        notify();
    }
}

void TTable::setFilter(const QString& condition) {
    // The condition is SQL text and goes into the WHERE clause as written; a blank one removes the
    // filter.
    m_filter = condition.trimmed();
    dropOrder();
    if (active()) {
        checkBrowseMode();
        first();
    }
}

KeyOrder TTable::keyOrder() const {
    const IndexDef* idx = currentIndex();
    return idx ? KeyOrder{idx->fields, idx->descending, idx->caseInsensitive} : KeyOrder{};
}

SqlCondition TTable::keyCondition(const QStringList& fields, const QVariantList& values, bool nocase) const {
    QStringList names;
    QVariantList stored;
    QVector<bool> caseless;
    // Stops at the shorter list, which is how partial keys and ranges work.
    for (int i = 0; i < fields.size() && i < values.size(); ++i) {
        const FieldDef& f = fieldDef(fields[i]);
        names << f.name;
        stored << searchForm(f, values[i]);
        // Ignoring case makes sense for text only, so other fields are compared exactly even under
        // a caseless index.
        caseless << (nocase && f.isText());
    }
    return KeyEquals(dialect(), names, stored, caseless);
}

// The one definition of which rows are visible. The cached order, the single-row moves, isEmpty
// and recordCount all build on it and so agree with each other.
SqlCondition TTable::baseCondition() const {
    SqlCondition range, filter;
    if (m_ranged && !m_range.isEmpty()) {
        const IndexDef* idx = currentIndex();
        range = keyCondition(indexFields(), m_range, idx && idx->caseInsensitive);
    }
    // The parentheses keep an OR inside the filter from escaping the AND with the range: "a = 1 OR
    // b = 2" must hold as a whole.
    if (!m_filter.isEmpty()) filter.sql = QLatin1Char('(') + m_filter + QLatin1Char(')');
    return AllOf({range, filter});
}

// Gives the values in index field order, as keyOrder lists them, with a null variant where a value
// is missing so that the positions still line up.
QVariantList TTable::currentKey(const QVariantList& values) const {
    QVariantList key;
    for (const QString& f : indexFields()) {
        const int i = fieldIndex(f);
        key << (i >= 0 && i < values.size() ? values[i] : QVariant());
    }
    return key;
}

// Callers that pass before as true also ask moveToFirstWhere for the reverse order; otherwise they
// would get the farthest earlier row, not the nearest.
SqlCondition TTable::afterCondition(const QVariantList& key, qint64 rowid, bool inclusive,
                                    bool before) const {
    return KeyAfter(dialect(), keyOrder(), key, rowid, inclusive, before);
}

// ---------------------------------------------------------------- cursor

void TTable::setNoRow() {
    // A row id of -1 means there is no current row. The lists still get one entry per field, so
    // indexing by field number stays valid.
    m_rowId = -1;
    m_values = QVariantList(m_fields.size());
    m_old = m_values;
    m_changed = QVector<bool>(m_fields.size(), false);
}

void TTable::dropOrder() {
    // Touches only the cached list and the place in it; the current row stays loaded. ensureOrder
    // rebuilds the list when next needed.
    m_orderValid = false;
    m_order.clear();
    m_pos = -1;
}

void TTable::ensureOrder() {
    if (m_orderValid) return;
    const SqlCondition base = baseCondition();
    // Only row ids are fetched; step reads the full rows one at a time as it reaches them.
    const QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                            .arg(dialect().rowId(), D::quote(m_tableName),
                                 base.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base.sql,
                                 KeyOrderBy(dialect(), keyOrder(), false));
    QSqlQuery& q = m_db.prepared(sql);
    m_db.run(q, base.binds);
    m_order.clear();
    while (q.next())
        m_order << q.value(0).toLongLong();
    q.finish();
    m_orderValid = true;
    // The place of the current row in the new list is unknown until step searches for it.
    m_pos = -1;
}

QVector<qint64> TTable::orderedRowIds() {
    requireActive();
    ensureOrder();
    return m_order;
}

// Replaces the current row and forgets unposted changes. If the id is not found, the old row stays
// untouched, and refresh relies on that to continue from its key.
bool TTable::loadRow(qint64 rowid) {
    QSqlQuery& q = m_db.prepared(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                     .arg(columnList(), D::quote(m_tableName), dialect().rowId()));
    m_db.run(q, {rowid});
    const bool found = q.next();
    if (found) {
        m_rowId = q.value(0).toLongLong();
        m_values = QVariantList();
        m_values.reserve(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            m_values << q.value(i + 1);
        m_old = m_values;
        m_changed = QVector<bool>(m_fields.size(), false);
    }
    q.finish();
    return found;
}

// Finds one id first and then loads that row. False also covers a row that vanished between the
// two queries; the current row is unchanged then.
bool TTable::moveToFirstWhere(const SqlCondition& extra, bool reverse) {
    const SqlCondition where = AllOf({baseCondition(), extra});
    const QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT 1")
                            .arg(dialect().rowId(), D::quote(m_tableName),
                                 where.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql,
                                 KeyOrderBy(dialect(), keyOrder(), reverse));
    // With reverse set, the ORDER BY is turned round, so LIMIT 1 picks the last matching row.
    QSqlQuery& q = m_db.prepared(sql);
    m_db.run(q, where.binds);
    const bool found = q.next();
    const qint64 id = found ? q.value(0).toLongLong() : -1;
    q.finish();
    if (!found || !loadRow(id)) return false;
    m_pos = -1;
    return true;
}

bool TTable::first() {
    requireActive();
    checkBrowseMode();
    const bool found = moveToFirstWhere({}, false);
    if (!found) setNoRow();
    m_bof = true;
    // An empty result sets both flags: the cursor is at the start and at the end at once.
    m_eof = !found;
    notify();
    return found;
}

bool TTable::last() {
    requireActive();
    checkBrowseMode();
    const bool found = moveToFirstWhere({}, true);
    if (!found) setNoRow();
    m_eof = true;
    m_bof = !found;
    notify();
    return found;
}

bool TTable::next() {
    return step(false);
}

bool TTable::prior() {
    return step(true);
}

// One row along the cached order (backwards: towards the start). Rows deleted elsewhere are
// skipped; a current row that left the order continues from its key.
bool TTable::step(bool backwards) {
    requireActive();
    checkBrowseMode();
    // References to the two flags let one body serve both directions.
    bool& edge = backwards ? m_bof : m_eof;
    bool& otherEdge = backwards ? m_eof : m_bof;
    if (m_rowId < 0) {
        edge = true;
        return false;
    }
    ensureOrder();
    // m_pos is only a hint. It counts if the list still holds the current id at that place;
    // otherwise the list is searched from its start.
    const int p = (m_pos >= 0 && m_pos < m_order.size() && m_order[m_pos] == m_rowId)
                      ? m_pos
                      : int(m_order.indexOf(m_rowId));
    // The current row can be missing from the list, for instance after gotoRowId went to a row
    // outside the filter.
    if (p < 0) {
        const QVariantList key = currentKey(m_values);
        if (moveToFirstWhere(afterCondition(key, m_rowId, false, backwards), backwards)) {
            otherEdge = false;
            notify();
            return true;
        }
        edge = true;
        return false;
    }
    const int delta = backwards ? -1 : 1;
    // With the cursor at place 4 and the row at place 5 deleted elsewhere, loadRow fails for 5 and
    // the loop settles on 6.
    for (int q = p + delta; q >= 0 && q < m_order.size(); q += delta) {
        if (loadRow(m_order[q])) {
            m_pos = q;
            m_bof = false;
            m_eof = false;
            notify();
            return true;
        }
    }
    // Running off the end keeps the current row and only raises the flag, so a loop should test
    // the flag or the result.
    m_pos = p;
    edge = true;
    return false;
}

bool TTable::isEmpty() {
    requireActive();
    const SqlCondition base = baseCondition();
    const QString sql = QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1")
                            .arg(D::quote(m_tableName),
                                 base.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base.sql);
    // A found row yields 1, so a null result can only mean that no row matched.
    return m_db.scalar(sql, base.binds).isNull();
}

int TTable::recordCount() {
    requireActive();
    const SqlCondition base = baseCondition();
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1%2")
                            .arg(D::quote(m_tableName),
                                 base.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base.sql);
    return m_db.scalar(sql, base.binds).toInt();
}

// Accepts a partial key made of the leading index fields. When nothing matches, the current row
// stays, though a pending edit has already been posted.
bool TTable::findKey(const QVariantList& key) {
    requireActive();
    checkBrowseMode();
    const IndexDef* idx = currentIndex();
    const QStringList fields = indexFields();
    if (fields.isEmpty() || key.isEmpty() || key.size() > fields.size())
        throw EngineError(
            EngineCode::General,
            QStringLiteral("The key does not fit the current index of table '%1'").arg(m_tableName));
    if (!moveToFirstWhere(keyCondition(fields, key, idx && idx->caseInsensitive), false)) return false;
    m_eof = m_bof = false;
    notify();
    return true;
}

bool TTable::findNearest(const QVariantList& key) {
    requireActive();
    checkBrowseMode();
    QVariantList stored;
    const QStringList fields = indexFields();
    for (int i = 0; i < key.size() && i < fields.size(); ++i)
        stored << searchForm(fieldDef(fields[i]), key[i]);
    // The search is inclusive, so an equal key counts. With ascending keys 10, 20 and 30, a search
    // for 15 stops at 20; a search for 35 finds nothing, moves to 30 and returns false.
    const bool found = moveToFirstWhere(afterCondition(stored, -1, true, false), false);
    if (!found) {
        last();
        return false;
    }
    m_eof = m_bof = false;
    notify();
    return true;
}

bool TTable::locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive) {
    requireActive();
    checkBrowseMode();
    if (fields.isEmpty() || fields.size() != values.size())
        throw EngineError(EngineCode::General, QStringLiteral("Locate needs one value per field"));
    // The fields need not belong to an index. The first match in the current order and limits
    // wins, and case is decided by the caller, not by the index.
    if (!moveToFirstWhere(keyCondition(fields, values, caseInsensitive), false)) return false;
    m_eof = m_bof = false;
    notify();
    return true;
}

bool TTable::gotoRowId(qint64 id) {
    requireActive();
    checkBrowseMode();
    // Goes by id alone, so the row may lie outside the range and filter.
    if (!loadRow(id)) return false;
    m_pos = -1;
    m_eof = m_bof = false;
    notify();
    return true;
}

// ---------------------------------------------------------------- values

QVariant TTable::storedValue(const QString& field) const {
    requireActive();
    // Going through fieldDef first makes an unknown name throw instead of producing index -1.
    const int i = fieldIndex(fieldDef(field).name);
    return i < m_values.size() ? m_values[i] : QVariant();
}

QVariant TTable::value(const QString& field) const {
    const FieldDef& f = fieldDef(field);
    return fromStorage(f.type, storedValue(f.name));
}

QString TTable::text(const QString& field) const {
    const FieldDef& f = fieldDef(field);
    return storageText(f.type, storedValue(f.name));
}

bool TTable::isNull(const QString& field) const {
    const QVariant v = storedValue(field);
    return !v.isValid() || v.isNull();
}

QVariant TTable::oldValue(const QString& field) const {
    requireActive();
    const FieldDef& f = fieldDef(field);
    const int i = fieldIndex(f.name);
    // m_old holds the row as last loaded. After append it is all NULL, even for fields that
    // received a default.
    return fromStorage(f.type, i < m_old.size() ? m_old[i] : QVariant());
}

bool TTable::modified() const {
    // Only setValue marks fields as changed, so a new row holding nothing but defaults does not
    // count as modified.
    return (m_state == State::Edit || m_state == State::Insert) && m_changed.contains(true);
}

// ---------------------------------------------------------------- editing

void TTable::edit() {
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert) return;
    if (m_rowId < 0)
        throw EngineError(EngineCode::General,
                          QStringLiteral("Cannot edit: table '%1' has no current row").arg(m_tableName));
    // The row is read again so that editing starts from what the database holds now, and so that a
    // deleted row is noticed before any typing.
    if (!loadRow(m_rowId))
        throw EngineError(
            EngineCode::RecordDeleted,
            QStringLiteral("The row of table '%1' was deleted by another user").arg(m_tableName));
    m_state = State::Edit;
    notify(); // the controls see the state change (Post and Cancel become available)
}

void TTable::append() {
    requireActive();
    checkBrowseMode();
    // Remembered for cancel. It is taken after the pending edit was posted, because posting can
    // change the current row.
    m_insertFrom = m_rowId;
    setNoRow();
    // Defaults go straight into the values without a change mark; the INSERT in post writes every
    // non-NULL value regardless. Engine-numbered fields stay NULL for the database to fill.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].type != FieldType::AutoInc) m_values[i] = m_fields[i].defaultStorage();
    m_state = State::Insert;
    notify();
}

void TTable::setValue(const QString& field, const QVariant& v) {
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        throw EngineError(EngineCode::General,
                          QStringLiteral("Table '%1' is not in edit or insert mode").arg(m_tableName));
    const FieldDef& f = fieldDef(field);
    const int i = fieldIndex(f.name);
    if (f.type == FieldType::AutoInc)
        throw EngineError(EngineCode::InvalidValue,
                          QStringLiteral("Field '%1' is numbered by the engine and cannot "
                                         "be changed")
                              .arg(f.name));
    const QVariant stored = toStorage(f, v);
    // Setting an equal value runs no hooks and sends no signal, which also ends the circle when
    // two hooks set each other's field to values that agree.
    if (sameStored(stored, m_values[i])) return;
    const QVariant previous = fromStorage(f.type, m_values[i]);
    m_values[i] = stored;
    m_changed[i] = true;
    // Copy: a hook may add hooks.
    const auto hooks = m_fieldHooks;
    // Hooks run after the value is in place: they read the new value from the table and get the
    // old one as an argument. One that calls setValue sets off the hooks of that other field in
    // turn.
    for (const auto& [name, hook] : hooks)
        if (name.compare(f.name, Qt::CaseInsensitive) == 0) hook(*this, f.name, previous);
    notify();
}

void TTable::checkUnique() {
    // The database's unique indexes treat NULLs as distinct; keys compare empty values as equal.
    for (const IndexDef& idx : m_indexes) {
        if (!idx.isUnique()) continue;
        QVariantList values;
        // During an edit, only indexes with a changed field need checking; a new row has to be
        // checked against all of them.
        bool anyNull = false, touched = m_state == State::Insert;
        for (const QString& f : idx.fields) {
            const int i = fieldIndex(f);
            if (i < 0) continue;
            values << m_values[i];
            anyNull = anyNull || m_values[i].isNull();
            touched = touched || m_changed[i];
        }
        // Keys without NULL are left to the database's own index, whose violation post reports
        // with the same message.
        if (!anyNull || !touched) continue;
        const SqlCondition c = keyCondition(idx.fields, values, idx.caseInsensitive);
        QVariantList binds = c.binds;
        // Excludes the row being edited, which would otherwise clash with itself. On an insert the
        // id is -1.
        binds << m_rowId;
        const QVariant hit = m_db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND %3 <> ? LIMIT 1")
                                             .arg(D::quote(m_tableName), c.sql, dialect().rowId()),
                                         binds);
        if (!hit.isNull())
            throw EngineError(
                EngineCode::KeyViolation,
                QStringLiteral("Key violation: table '%1' already has a row with this key").arg(m_tableName));
    }
}

void TTable::post() {
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert) return;
    // These hooks run while the table is still in edit or insert mode, so they can call setValue
    // to fill required fields before the check below.
    const auto beforePost = m_beforePost;
    for (const auto& hook : beforePost)
        hook(*this);
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef& f = m_fields[i];
        if (f.required && f.type != FieldType::AutoInc && (m_values[i].isNull() || !m_values[i].isValid()))
            throw EngineError(EngineCode::RequiredField,
                              QStringLiteral("Field '%1' must have a value").arg(f.name));
    }
    // The row and what the before-write hooks change for it (rows that refer to its key) commit
    // together or not at all.
    TransactionGuard tx(m_db);
    // Any exception from here to the commit leaves the state at Edit or Insert with the values
    // kept, so the user can correct them and post again.
    checkUnique();
    const auto beforeWrite = m_beforeWrite;
    for (const auto& hook : beforeWrite)
        hook(*this);

    qint64 id = m_rowId;
    // A new row always changes the order; an edited one does so only if a field of the current
    // index was written.
    bool keyMoved = m_state == State::Insert;
    try {
        if (m_state == State::Insert) {
            QStringList cols, marks;
            QVariantList binds;
            for (int i = 0; i < m_fields.size(); ++i) {
                // NULL columns are left out, so the database applies its own default or numbers
                // the row.
                if (m_values[i].isNull() || !m_values[i].isValid()) continue;
                cols << D::quote(m_fields[i].name);
                marks << QStringLiteral("?");
                binds << m_values[i];
            }
            const QString sql =
                cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(D::quote(m_tableName))
                               : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(D::quote(m_tableName), cols.join(QStringLiteral(", ")),
                                          marks.join(QStringLiteral(", ")));
            QSqlQuery& q = m_db.prepared(sql);
            m_db.run(q, binds);
            // A server's driver answers with the last number of any sequence (an engine-numbered
            // field's too); the row identity is asked for by name there.
            id = !FormsOf(dialect()).isServer() && q.lastInsertId().isValid() ? q.lastInsertId().toLongLong()
                                                                     : m_db.lastInsertId();
            q.finish();
        } else {
            QStringList sets;
            QVariantList binds;
            const QStringList keyFields = indexFields();
            for (int i = 0; i < m_fields.size(); ++i) {
                // A field set from 5 to 7 and back to 5 is marked as changed but equals its old
                // value, so it is not written.
                if (!m_changed[i] || sameStored(m_values[i], m_old[i])) continue;
                sets << D::quote(m_fields[i].name) + QStringLiteral(" = ?");
                binds << m_values[i];
                if (keyFields.contains(m_fields[i].name, Qt::CaseInsensitive)) keyMoved = true;
            }
            // With nothing to write, the UPDATE is skipped, but the commit and the after-post
            // hooks still take place.
            if (!sets.isEmpty()) {
                binds << id;
                // Only changed columns are set and only the row id is matched, so another user's
                // changes to other columns survive.
                const qint64 n = m_db.exec(
                    QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                        .arg(D::quote(m_tableName), sets.join(QStringLiteral(", ")), dialect().rowId()),
                    binds);
                if (n == 0)
                    throw EngineError(
                        EngineCode::RecordDeleted,
                        QStringLiteral("The row of table '%1' was deleted by another user").arg(m_tableName));
            }
        }
    } catch (const EngineError& e) {
        // The database's own message is replaced by one that names the table; every other error
        // passes through as it is.
        if (e.code() == EngineCode::KeyViolation)
            throw EngineError(
                EngineCode::KeyViolation,
                QStringLiteral("Key violation: table '%1' already has a row with this key").arg(m_tableName));
        throw;
    }
    tx.commit();
    m_state = State::Browse;
    // Reads the row back to pick up numbers and defaults the database supplied.
    if (!loadRow(id)) setNoRow();
    // When no index field was written, the cached list stays and stepping goes on from the same
    // place.
    if (keyMoved) dropOrder();
    m_eof = m_bof = false;
    // These hooks run in Browse state after the commit, so an exception from one no longer undoes
    // the row.
    const auto afterPost = m_afterPost;
    for (const auto& hook : afterPost)
        hook(*this);
    notify();
}

void TTable::cancel() {
    if (m_state == State::Insert) {
        m_state = State::Browse;
        // Goes back to the row that was current before append, or to the first visible row if
        // there was none or it is gone.
        if (m_insertFrom < 0 || !loadRow(m_insertFrom)) {
            if (!moveToFirstWhere({}, false)) setNoRow();
        }
        notify();
    } else if (m_state == State::Edit) {
        m_state = State::Browse;
        // Reading the row again is what discards the edits. In Browse or Inactive state, cancel
        // does nothing.
        if (!loadRow(m_rowId)) setNoRow();
        notify();
    }
}

void TTable::deleteRecord() {
    requireActive();
    // A row that was never written needs no DELETE; dropping the insert is enough, and no delete
    // hooks run.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit) cancel();
    if (m_rowId < 0)
        throw EngineError(EngineCode::General,
                          QStringLiteral("Cannot delete: table '%1' has no current row").arg(m_tableName));
    // A hook that throws here stops the deletion, as nothing has been written yet.
    const auto beforeDelete = m_beforeDelete;
    for (const auto& hook : beforeDelete)
        hook(*this);
    const qint64 id = m_rowId;
    // Taken before the search for a neighbour, because loading another row overwrites the values.
    const QVariantList key = currentKey(m_values);
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(D::quote(m_tableName), dialect().rowId()),
              {id});

    bool found = false;
    m_eof = false;
    if (m_orderValid) {
        int p =
            (m_pos >= 0 && m_pos < m_order.size() && m_order[m_pos] == id) ? m_pos : int(m_order.indexOf(id));
        if (p >= 0) {
            m_order.remove(p);
            // After the removal, place p holds the following row. Deleting 3 from 7, 3, 9 leaves
            // 7, 9 with p = 1, so 9 becomes current.
            for (int q = p; q < m_order.size() && !found; ++q)
                if (loadRow(m_order[q])) {
                    found = true;
                    m_pos = q;
                }
            // Nothing followed, so the nearest earlier row is taken. Deleting 9 from 7, 3, 9 gives
            // p = 2 and starts at place 1, row 3, with the end flag set.
            for (int q = std::min(p, int(m_order.size())) - 1; q >= 0 && !found; --q)
                if (loadRow(m_order[q])) {
                    found = true;
                    m_pos = q;
                    m_eof = true;
                }
        }
    }
    // Without a usable cached list, the neighbour is sought by key: first the next row, then the
    // nearest one before it.
    if (!found) {
        found = moveToFirstWhere(afterCondition(key, id, false, false), false);
        if (!found) {
            found = moveToFirstWhere(afterCondition(key, id, false, true), true);
            m_eof = true;
        }
    }
    if (!found) {
        setNoRow();
        m_eof = m_bof = true;
    } else if (!m_eof) {
        m_bof = false;
    }
    // By now the neighbour is current, so these hooks no longer see the deleted row's values.
    const auto afterDelete = m_afterDelete;
    for (const auto& hook : afterDelete)
        hook(*this);
    notify();
}

// ---------------------------------------------------------------- hooks

void TTable::addFieldChange(const QString& field, FieldHook hook) {
    // The name is not checked here, so hooks can be added before the table is opened; setValue
    // compares it without regard to case.
    m_fieldHooks.emplace_back(field, std::move(hook));
}

void TTable::clearHooks() {
    // Hooks already being run come from a copied list, so clearing from inside one does not stop
    // the rest of that round.
    m_beforePost.clear();
    m_beforeWrite.clear();
    m_afterPost.clear();
    m_beforeDelete.clear();
    m_afterDelete.clear();
    m_fieldHooks.clear();
}

} // namespace qv
