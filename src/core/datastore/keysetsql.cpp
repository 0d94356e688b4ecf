/*
 * Builds the WHERE and ORDER BY text with which a cursor finds a key and steps to its neighbours.
 * Values travel as positional binds, so each function adds them in the order its placeholders
 * appear. KeyAfter and KeyOrderBy must agree on direction, null placement and tie-breaking, or
 * stepping would skip or repeat rows.
 */
#include "core/datastore/keysetsql.h"

#include "core/datastore/serverdialect.h"

namespace qv {
namespace {

// A value missing from a short key list arrives as an invalid QVariant and so counts as NULL too.
bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

} // namespace

SqlCondition KeyEquals(const SqlDialect& d, const QStringList& fields, const QVariantList& values,
                       const QVector<bool>& caseless) {
    SqlCondition c;
    QStringList parts;
    for (int i = 0; i < fields.size() && i < values.size(); ++i) {
        const QString col = SqlDialect::quote(fields[i]);
        if (isNullValue(values[i])) {
            // "= NULL" is never true in SQL, hence IS NULL and no bind: values {5, null} for A and
            // B give A = ? AND B IS NULL with the single bind 5.
            parts << col + QStringLiteral(" IS NULL");
        } else {
            parts << (caseless.value(i) ? d.caselessCompare(col, QStringLiteral("="), QStringLiteral("?"))
                                        : col + QStringLiteral(" = ?"));
            c.binds << values[i];
        }
    }
    c.sql = parts.join(QStringLiteral(" AND "));
    return c;
}

QString KeyOrderBy(const SqlDialect& d, const KeyOrder& order, bool reverse) {
    QStringList cols;
    for (const QString& f : order.fields) {
        QString c = SqlDialect::quote(f);
        if (order.caseless) c = d.caselessKey(c);
        if (order.descending != reverse) c += QStringLiteral(" DESC");
        c += FormsOf(d).nullsLow(order.descending != reverse);
        cols << c;
    }
    // The row identity follows `reverse` alone, not the order's own direction: a descending order
    // read forwards still has ascending identities among equal keys. KeyAfter's comparison relies
    // on this.
    cols << d.rowId() + (reverse ? QStringLiteral(" DESC") : QString());
    return cols.join(QStringLiteral(", "));
}

// A row is after the position when, for some i, it equals the key on fields 0..i-1 and is past
// it on field i; with a row position, equal keys are ordered by row identity last.
SqlCondition KeyAfter(const SqlDialect& d, const KeyOrder& order, const QVariantList& key, qint64 rowid,
                      bool inclusive, bool before) {
    // A row position uses all the order's fields, a prefix only as many as it has values.
    const QStringList fields = order.fields.mid(0, rowid >= 0 ? order.fields.size() : key.size());
    const auto compare = [&](const QString& col, const char* op) {
        return order.caseless ? d.caselessCompare(col, QLatin1String(op), QStringLiteral("?"))
                              : col + QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" ?");
    };
    // Ascending in the direction of travel. NULLs sort first in ascending order here (as the
    // embedded engine does); a dialect that sorts them last says NULLS FIRST in its ORDER BY.
    const bool ascending = order.descending == before;
    SqlCondition c;
    QStringList terms, prefix;
    QVariantList prefixBinds;
    // The extra last round handles equal keys. Ascending, forwards, exclusive, key (Smith, Ann),
    // row 42: Last > ? OR (Last = ? AND First > ?) OR (Last = ? AND First = ? AND row > ?), with
    // binds Smith, Smith, Ann, Smith, Ann, 42.
    for (int i = 0; i <= fields.size(); ++i) {
        QString term;
        QVariantList binds = prefixBinds;
        if (i < fields.size()) {
            const QString col = SqlDialect::quote(fields[i]);
            const QVariant v = key.value(i);
            if (ascending) {
                if (isNullValue(v))
                    term = col + QStringLiteral(" IS NOT NULL");
                else {
                    term = compare(col, ">");
                    binds << v;
                }
            } else if (!isNullValue(v)) {
                // Going down, NULLs come last, so they lie past any value. Past a NULL there is
                // nothing, and the term stays empty.
                term = QStringLiteral("(%1 OR %2 IS NULL)").arg(compare(col, "<"), col);
                binds << v;
            }
        } else if (rowid >= 0) {
            term = d.rowId() + (before ? (inclusive ? QStringLiteral(" <= ?") : QStringLiteral(" < ?"))
                                       : (inclusive ? QStringLiteral(" >= ?") : QStringLiteral(" > ?")));
            binds << rowid;
        } else if (inclusive) {
            // Joined to the equality prefix, this admits the rows equal to the key; with an empty
            // key it admits every row.
            term = QStringLiteral("1 = 1");
        }
        if (!term.isEmpty()) {
            QStringList all = prefix;
            all << term;
            terms << QLatin1Char('(') + all.join(QStringLiteral(" AND ")) + QLatin1Char(')');
            c.binds << binds;
        }
        if (i < fields.size()) {
            const QString col = SqlDialect::quote(fields[i]);
            const QVariant v = key.value(i);
            if (isNullValue(v))
                prefix << col + QStringLiteral(" IS NULL");
            else {
                prefix << compare(col, "=");
                prefixBinds << v;
            }
        }
    }
    // Without terms nothing can lie past the position, for example beyond an exclusive empty
    // prefix, so the condition must match no row.
    c.sql = terms.isEmpty() ? QStringLiteral("1 = 0")
                            : QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return c;
}

// Parts are joined without brackets, so a part containing OR must bring its own, as KeyAfter's
// does.
SqlCondition AllOf(const QList<SqlCondition>& conditions) {
    SqlCondition c;
    QStringList parts;
    for (const SqlCondition& part : conditions) {
        if (part.sql.isEmpty()) continue;
        parts << part.sql;
        c.binds << part.binds;
    }
    c.sql = parts.join(QStringLiteral(" AND "));
    return c;
}

} // namespace qv
