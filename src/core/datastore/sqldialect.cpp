#include "core/datastore/sqldialect.h"

namespace qv {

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

// SQLite picks a column's affinity from words in its declared type: VARCHAR gives TEXT, *INT*
// gives INTEGER, DOUBLE gives REAL. Dates and times keep their names (stored as text).
QString SqlDialect::columnType(const FieldDef& f) {
    switch (f.type) {
    case FieldType::String:
        return QStringLiteral("VARCHAR(%1)").arg(f.size > 0 ? f.size : 255);
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Word:
        return QStringLiteral("SMALLINT");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Currency:
        return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Float:
        return QStringLiteral("DOUBLE");
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return QStringLiteral("TEXT");
}

QString SqlDialect::defaultClause(const FieldDef& f) {
    if (f.defaultValue.isEmpty()) return {};
    if (f.defaultValue.compare(QLatin1String("CURRENT_TIMESTAMP"), Qt::CaseInsensitive) == 0)
        // Local time, in the stored form; rows added through the table components take the
        // program's clock instead.
        return QStringLiteral(" DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime'))");
    const QVariant v = f.defaultStorage();
    if (f.type == FieldType::String) return QStringLiteral(" DEFAULT ") + literal(v.toString());
    return QStringLiteral(" DEFAULT ") + v.toString();
}

QString SqlDialect::physicalIndexName(const QString& table, const QString& index) {
    return table + QLatin1Char(':') + index;
}

QString SqlDialect::logicalIndexName(const QString& table, const QString& physical, bool* ok) {
    const bool mine = physical.startsWith(table + QLatin1Char(':'), Qt::CaseInsensitive);
    if (ok) *ok = mine;
    return mine ? physical.mid(table.size() + 1) : physical;
}

} // namespace qv
