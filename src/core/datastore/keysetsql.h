#pragma once

// The SQL a table cursor runs to find rows by key and to step through an index order, built as
// plain text plus bound values. Keyset stepping: the next row is the first one "after" the
// current key (then row identity), so no query ever reads more than the row it needs.
//
//   qv::KeyOrder order{{"LastName", "FirstName"}, false, true};
//   qv::SqlCondition c = qv::KeyAfter(db.dialect(), order, {"Smith", "Ann"}, 42, false, false);
//   "SELECT ... WHERE " + c.sql + " ORDER BY " + qv::KeyOrderBy(db.dialect(), order, false)

#include "core/datastore/sqldialect.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace qv {

struct SqlCondition {
    QString sql; // "" for no condition
    QVariantList binds;
};

// An index order: its fields, all descending or all ascending, texts compared without case or not.
struct KeyOrder {
    QStringList fields;
    bool descending = false;
    bool caseless = false;
};

// `fields` equal to `values` (stored forms; a null value matches NULL). `caseless[i]` compares
// field i without case (missing entries: with case). Pairs beyond the shorter list are ignored.
SqlCondition KeyEquals(const SqlDialect& d, const QStringList& fields, const QVariantList& values,
                       const QVector<bool>& caseless = {});

// ORDER BY terms for the order, forwards or in reverse; the row identity breaks ties.
QString KeyOrderBy(const SqlDialect& d, const KeyOrder& order, bool reverse);

// Rows after (before = true: before) a position in the order. With rowid >= 0 the position is a
// row: its full key then its identity. With rowid < 0 the position is a key prefix, and the rows
// equal to it count as at the position when `inclusive`.
SqlCondition KeyAfter(const SqlDialect& d, const KeyOrder& order, const QVariantList& key, qint64 rowid,
                      bool inclusive, bool before);

// "cond1 AND cond2 ..." of the non-empty conditions, binds in order.
SqlCondition AllOf(const QList<SqlCondition>& conditions);

} // namespace qv
