/*
 * Runs one SQL statement at a time and keeps its whole result in memory as a scrollable row list.
 * Both open() and execSQL() go through execute(), which drops the old result, prepares, binds and
 * runs; open() then copies every row out before finishing the statement. Navigation and the
 * getters work on that copy alone, sharing m_row, m_bof and m_eof. The named getters resolve a
 * column through m_fieldIndex and then read it by number.
 */
#include "core/datastore/query.h"

#include "core/datastore/database.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/serverdialect.h"
#include "core/datastore/storage.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qv {

TQuery::TQuery(TDatabase& db, const QString& sql) : m_db(db), m_sql(sql) {}

void TQuery::setSql(const QString& sql) {
    close();
    m_sql = sql;
    clearBindings();
}

void TQuery::bindValue(const QString& name, const QVariant& value) {
    // Names are stored with their colon, so "room" and ":room" share one entry and the later value
    // replaces the earlier one.
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    for (auto& [n, v] : m_named)
        if (n == key) {
            v = value;
            return;
        }
    m_named.append({key, value});
}

// Values go to the placeholders in the order of the calls. They survive open() and execSQL(), so
// clear them before binding a fresh set for a rerun.
void TQuery::addBindValue(const QVariant& value) {
    m_positional << value;
}

void TQuery::clearBindings() {
    m_named.clear();
    m_positional.clear();
}

// Prepares the statement, binds every value and runs it; failures become engine errors.
QSqlQuery TQuery::execute(bool forwardOnly) {
    // The old result goes first, so it is lost even when the new statement fails.
    close();
    m_db.requireConnected();
    QSqlQuery q(m_db.sqlDatabase());
    // See TDatabase::prepared: a server's forward-only result ends when another statement runs.
    q.setForwardOnly(forwardOnly && !FormsOf(m_db.dialect()).isServer());
    if (!q.prepare(FormsOf(m_db.dialect()).statementText(m_sql))) {
        // The SQL text travels with the error only when its code is SqlError; other failures carry
        // no statement.
        const QSqlError err = q.lastError();
        throw engineErrorFrom(err, engineCodeOf(err) == EngineCode::SqlError ? m_sql : QString());
    }
    for (const auto& [n, v] : m_named)
        q.bindValue(n, bindForm(v));
    for (int i = 0; i < m_positional.size(); ++i)
        q.bindValue(i, bindForm(m_positional[i]));
    if (!q.exec()) {
        const QSqlError err = q.lastError();
        throw engineErrorFrom(err, engineCodeOf(err) == EngineCode::SqlError ? m_sql : QString());
    }
    return q;
}

void TQuery::open() {
    QSqlQuery q = execute(true);
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        m_fields << rec.fieldName(i);
        // When two columns share a name, as in a join, the first one keeps it; the later one is
        // reachable only by number.
        if (!m_fieldIndex.contains(rec.fieldName(i).toLower()))
            m_fieldIndex.insert(rec.fieldName(i).toLower(), i);
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        m_rows << row;
    }
    // next() also returns false when reading fails, so the error must be checked here, and fetched
    // before finish(), to tell a cut-off result from a complete one.
    const QSqlError err = q.lastError();
    q.finish();
    if (err.type() != QSqlError::NoError) {
        m_rows.clear();
        throw engineErrorFrom(err);
    }
    m_active = true;
    m_row = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

qint64 TQuery::execSQL() {
    QSqlQuery q = execute(false);
    // Must be read before finish(), after which the inactive query reports -1.
    const qint64 n = q.numRowsAffected();
    q.finish();
    return n;
}

void TQuery::close() {
    m_active = false;
    m_fields.clear();
    m_fieldIndex.clear();
    m_rows.clear();
    m_row = -1;
    m_eof = m_bof = true;
}

bool TQuery::first() {
    m_bof = true;
    m_eof = m_rows.isEmpty();
    m_row = m_rows.isEmpty() ? -1 : 0;
    return !m_rows.isEmpty();
}

bool TQuery::last() {
    m_eof = true;
    m_bof = m_rows.isEmpty();
    m_row = int(m_rows.size()) - 1;
    return !m_rows.isEmpty();
}

// At the end m_row stays on the last row. With two rows, the second call after first() returns
// false and sets eof, yet value() still reads row 1.
bool TQuery::next() {
    if (m_row + 1 < m_rows.size()) {
        ++m_row;
        m_bof = false;
        return true;
    }
    m_eof = true;
    return false;
}

bool TQuery::prior() {
    if (m_row > 0) {
        --m_row;
        m_eof = false;
        return true;
    }
    m_bof = true;
    return false;
}

// A row out of range leaves the position and both flags untouched.
bool TQuery::seek(int row) {
    if (row < 0 || row >= m_rows.size()) return false;
    m_row = row;
    m_eof = m_bof = false;
    return true;
}

int TQuery::fieldIndex(const QString& name) const {
    return m_fieldIndex.value(name.toLower(), -1);
}

QVariant TQuery::value(int column) const {
    if (m_row < 0 || m_row >= m_rows.size() || column < 0 || column >= m_rows[m_row].size())
        return QVariant();
    return m_rows[m_row][column];
}

// An unknown name throws, while a known column without a current row gives an invalid QVariant,
// which isNull() counts as null.
QVariant TQuery::value(const QString& field) const {
    const int i = fieldIndex(field);
    if (i < 0) {
        if (!m_active)
            throw EngineError(EngineCode::TableNotOpen,
                              QStringLiteral("Cannot read field '%1' of a closed query").arg(field));
        throw EngineError(EngineCode::General, QStringLiteral("Field '%1' not found").arg(field));
    }
    return value(i);
}

bool TQuery::isNull(const QString& field) const {
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

QString TQuery::text(const QString& field) const {
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

qlonglong TQuery::intValue(const QString& field) const {
    return value(field).toLongLong();
}
double TQuery::doubleValue(const QString& field) const {
    return value(field).toDouble();
}
bool TQuery::boolValue(const QString& field) const {
    return fromStorage(FieldType::Boolean, value(field)).toBool();
}
QDate TQuery::dateValue(const QString& field) const {
    return parseStorageDate(text(field));
}
QTime TQuery::timeValue(const QString& field) const {
    return parseStorageTime(text(field));
}
QDateTime TQuery::dateTimeValue(const QString& field) const {
    return parseStorageDateTime(text(field));
}

} // namespace qv
