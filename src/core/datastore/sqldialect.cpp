/*
 * Hands out shared dialect instances, built on first use, and spells the quoted names, literals
 * and index names that do not depend on the engine.
 */
#include "core/datastore/sqldialect.h"

#include "core/datastore/postgresdialect.h"
#include "core/datastore/sqlitedialect.h"

namespace qv {

const SqlDialect& SqlDialect::sqlite() {
    static const SqliteDialect dialect;
    return dialect;
}

const SqlDialect& PostgresSqlDialect() {
    static const PostgresDialect dialect;
    return dialect;
}

// A dialect that is not also a DialectForms gets one shared, default-constructed set.
const DialectForms& FormsOf(const SqlDialect& dialect) {
    static const DialectForms embedded;
    const auto* forms = dynamic_cast<const DialectForms*>(&dialect);
    return forms ? *forms : embedded;
}

QString SqlDialect::quote(const QString& id) {
    QString s = id;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString SqlDialect::literal(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString SqlDialect::physicalIndexName(const QString& table, const QString& index) {
    return table + QLatin1Char(':') + index;
}

// For table Class, "class:ByName" gives "ByName" and the primary index "Class:" gives ""; a name
// without the prefix comes back whole, so `ok` is what tells them apart.
QString SqlDialect::logicalIndexName(const QString& table, const QString& physical, bool* ok) {
    const bool mine = physical.startsWith(table + QLatin1Char(':'), Qt::CaseInsensitive);
    if (ok) *ok = mine;
    return mine ? physical.mid(table.size() + 1) : physical;
}

} // namespace qv
