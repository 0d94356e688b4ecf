#include "core/datastore/postgresdialect.h"

#include "core/datastore/database.h"

#include <QTimeZone>

namespace qv {
namespace {

// The schema the program's tables live in: the connection's first schema.
const char* const kInSchema = "relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())";
// A table the program may name, matched without case (names are made in lower case).
const char* const kTables = "relkind IN ('r', 'p')";

QString withSchema(QString sql) {
    return sql.replace(QLatin1String("$IN_SCHEMA"), QLatin1String(kInSchema))
        .replace(QLatin1String("$TABLES"), QLatin1String(kTables));
}

QString firstWord(const QString& sql) {
    int i = 0;
    while (i < sql.size() && (sql[i].isSpace() || sql[i] == QLatin1Char('('))) ++i;
    int j = i;
    while (j < sql.size() && sql[j].isLetter()) ++j;
    return sql.mid(i, j - i).toUpper();
}

// The comment that records a column: its name, its declared type and its default as the
// embedded engine writes them, so that both engines read a column back alike.
QString columnComment(const FieldDef& f) {
    const SqlDialect& lite = SqlDialect::sqlite();
    const QString type = f.type == FieldType::AutoInc ? QStringLiteral("INTEGER") : lite.columnType(f);
    QString dflt = lite.defaultClause(f);
    dflt.remove(0, QStringLiteral(" DEFAULT ").size());
    return f.name + QLatin1Char('\t') + type + QLatin1Char('\t') + dflt;
}


bool identifierChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// True when `word` (upper case) starts at i as a whole word.
bool wordAt(const QString& s, qsizetype i, QLatin1String word) {
    if (i > 0 && identifierChar(s[i - 1])) return false;
    if (s.size() - i < word.size() || QStringView(s).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    return i + word.size() >= s.size() || !identifierChar(s[i + word.size()]);
}

// Every ORDER BY term gets NULLS FIRST (ascending) or NULLS LAST (descending) unless it says
// which: the server sorts NULLs high, the embedded engine low, and lists sort alike on both.
QString nullsSortLow(const QString& sql) {
    if (!sql.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive)) return sql;
    static const QLatin1String ends[] = {QLatin1String("LIMIT"),  QLatin1String("OFFSET"), QLatin1String("FETCH"),
                                         QLatin1String("FOR"),    QLatin1String("UNION"),  QLatin1String("EXCEPT"),
                                         QLatin1String("INTERSECT")};
    QString out;
    out.reserve(sql.size() + 32);
    struct Clause {
        int depth;
        qsizetype termStart; // in `out`
    };
    QList<Clause> open; // ORDER BY clauses being read, innermost last
    int depth = 0;
    QChar quote;
    const auto closeTerm = [&](qsizetype endInOut) {
        Clause& c = open.last();
        const QString term = out.mid(c.termStart, endInOut - c.termStart);
        const QString trimmed = term.trimmed();
        QString add;
        if (!trimmed.isEmpty() && !trimmed.contains(QLatin1String("NULLS"), Qt::CaseInsensitive)) {
            const bool desc = trimmed.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive);
            add = desc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        }
        if (!add.isEmpty()) {
            // After the term's last non-blank character.
            qsizetype at = endInOut;
            while (at > c.termStart && out[at - 1].isSpace())
                --at;
            out.insert(at, add);
        }
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        if (!quote.isNull()) {
            out += ch;
            if (ch == quote) {
                if (i + 1 < sql.size() && sql[i + 1] == quote)
                    out += sql[++i];
                else
                    quote = QChar();
            }
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            out += ch;
            continue;
        }
        const bool inClause = !open.isEmpty() && open.last().depth == depth;
        if (inClause) {
            bool ended = ch == QLatin1Char(')') || ch == QLatin1Char(';');
            for (const QLatin1String& w : ends)
                ended = ended || wordAt(sql, i, w);
            if (ended) {
                closeTerm(out.size());
                open.removeLast();
            } else if (ch == QLatin1Char(',')) {
                closeTerm(out.size());
                out += ch;
                open.last().termStart = out.size();
                continue;
            }
        }
        if (ch == QLatin1Char('(')) ++depth;
        if (ch == QLatin1Char(')')) --depth;
        if (wordAt(sql, i, QLatin1String("ORDER"))) {
            qsizetype j = i + 5;
            while (j < sql.size() && sql[j].isSpace())
                ++j;
            if (wordAt(sql, j, QLatin1String("BY"))) {
                out += sql.mid(i, j + 2 - i);
                i = j + 1;
                open.append({depth, out.size()});
                continue;
            }
        }
        out += ch;
    }
    while (!open.isEmpty()) {
        closeTerm(out.size());
        open.removeLast();
    }
    return out;
}

} // namespace

QString PostgresDialect::driverName() const {
    return QStringLiteral("QPSQL");
}

// Quoted identifiers to lower case; literals and everything else as written.
QString PostgresDialect::statementText(const QString& sql) const {
    if (!sql.contains(QLatin1Char('"'))) return nullsSortLow(sql);
    QString out = sql;
    QChar quote;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (quote.isNull()) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) quote = c;
        } else if (c == quote) {
            if (i + 1 < out.size() && out[i + 1] == quote)
                ++i; // a doubled quote inside
            else
                quote = QChar();
        } else if (quote == QLatin1Char('"')) {
            out[i] = c.toLower();
        }
    }
    return nullsSortLow(out);
}

bool PostgresDialect::canPrepare(const QString& sql) const {
    static const QStringList kinds{QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                   QStringLiteral("DELETE"), QStringLiteral("WITH"), QStringLiteral("VALUES")};
    return kinds.contains(firstWord(sql));
}

QString PostgresDialect::connectOptions(bool readOnly, int busyTimeoutMs) const {
    Q_UNUSED(readOnly);
    Q_UNUSED(busyTimeoutMs);
    return QStringLiteral("connect_timeout=10;application_name=Quorvin");
}

QStringList PostgresDialect::sessionStatements(int busyTimeoutMs) const {
    QStringList s{QStringLiteral("SET client_min_messages = warning"), busyTimeoutStatement(busyTimeoutMs)};
    // Column defaults of the current date and time are the workstation's local time, as on the
    // embedded engine.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty() && QTimeZone(zone).isValid())
        s << QStringLiteral("SET TIME ZONE ") + literal(QString::fromLatin1(zone));
    return s;
}

QString PostgresDialect::busyTimeoutStatement(int busyTimeoutMs) const {
    // A row or table another workstation holds longer than this is engine error 11013.
    return QStringLiteral("SET lock_timeout = %1").arg(qMax(1, busyTimeoutMs));
}

QString PostgresDialect::probeStatement() const {
    return QStringLiteral("SELECT 1");
}

QStringList PostgresDialect::bulkLoadStatements() const {
    return {};
}

// Writers take turns, as on the embedded engine: a write transaction first takes the school's
// writer lock (writeLockStatement), and every statement after it sees what the writer before it
// committed. A count checked before an insert (the free seats of a class) or a value read and
// raised (a counter) can therefore never be passed or lost by two workstations at once, and the
// second one waits, then sees the first one's rows, instead of failing. (Serializable isolation
// would take its snapshot before the lock is granted and fail the waiting writer.)
QString PostgresDialect::beginWriteTransaction() const {
    return QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED");
}

QString PostgresDialect::writeLockStatement() const {
    // One lock per database (a school); held until the transaction ends. Waiting longer than
    // lock_timeout is engine error 11013, as a busy file is.
    return QStringLiteral("SELECT pg_advisory_xact_lock(1364479051)");
}

QString PostgresDialect::lastInsertIdQuery() const {
    return QStringLiteral("SELECT currval('qv_rowid')");
}

QString PostgresDialect::tableNamesQuery() const {
    return withSchema(QStringLiteral(
        "SELECT name FROM (SELECT coalesce(obj_description(oid, 'pg_class'), relname) AS name FROM pg_class "
        "WHERE $TABLES AND $IN_SCHEMA) t ORDER BY name COLLATE ucs_basic"));
}

QString PostgresDialect::tableNameQuery() const {
    return withSchema(QStringLiteral(
        "SELECT coalesce(obj_description(oid, 'pg_class'), relname) FROM pg_class WHERE $TABLES AND $IN_SCHEMA "
        "AND relname = lower(?)"));
}

QString PostgresDialect::columnsQuery() const {
    return withSchema(QStringLiteral(
        "SELECT coalesce(nullif(split_part(d, chr(9), 1), ''), attname), "
        "coalesce(nullif(split_part(d, chr(9), 2), ''), format_type(atttypid, atttypmod)), "
        "CASE WHEN attnotnull AND attidentity = '' THEN 1 ELSE 0 END, "
        "CASE WHEN d IS NULL THEN coalesce(pg_get_expr(adbin, adrelid), '') ELSE split_part(d, chr(9), 3) END, "
        "CASE WHEN attidentity <> '' THEN 1 ELSE 0 END "
        "FROM (SELECT a.*, col_description(a.attrelid, a.attnum) AS d, ad.adbin, ad.adrelid "
        "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "LEFT JOIN pg_attrdef ad ON ad.adrelid = a.attrelid AND ad.adnum = a.attnum "
        "WHERE c.$TABLES AND c.$IN_SCHEMA AND c.relname = lower(?) AND a.attnum > 0 AND NOT a.attisdropped "
        "AND a.attname <> 'rowid') x ORDER BY attnum"));
}

QString PostgresDialect::indexesQuery() const {
    // The unique key of the hidden row identity is the engine's own.
    return withSchema(QStringLiteral(
        "SELECT coalesce(nullif(split_part(obj_description(i.indexrelid, 'pg_class'), chr(9), 1), ''), "
        "ic.relname), CASE WHEN i.indisunique THEN 1 ELSE 0 END, pg_get_indexdef(i.indexrelid) "
        "FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid JOIN pg_class ic ON ic.oid = i.indexrelid "
        "WHERE c.$TABLES AND c.$IN_SCHEMA AND c.relname = lower(?) AND NOT i.indisprimary "
        "ORDER BY i.indexrelid"));
}

QString PostgresDialect::indexColumnsQuery() const {
    return withSchema(QStringLiteral(
        "SELECT split_part(k, '|', 1), CASE WHEN split_part(k, '|', 2) = '1' THEN 1 ELSE 0 END, "
        "split_part(k, '|', 3) FROM pg_class ic, "
        "unnest(string_to_array(split_part(obj_description(ic.oid, 'pg_class'), chr(9), 2), ';')) "
        "WITH ORDINALITY AS u(k, n) WHERE ic.relkind = 'i' AND ic.$IN_SCHEMA AND ic.relname = lower(?) "
        "ORDER BY n"));
}

bool PostgresDialect::isCaselessCollation(const QString& collation) const {
    return collation == QLatin1String("lower");
}

QString PostgresDialect::columnType(const FieldDef& f) const {
    switch (f.type) {
    case FieldType::String:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        // Unbounded: the program checks a field's size before it writes, as on the embedded
        // engine, which keeps longer texts written by other means (and so does a moved school).
        return QStringLiteral("text COLLATE ucs_basic");
    case FieldType::Integer:
        return QStringLiteral("bigint");
    case FieldType::Word:
    case FieldType::Boolean:
        return QStringLiteral("integer");
    case FieldType::Currency:
    case FieldType::Float:
        return QStringLiteral("double precision");
    case FieldType::AutoInc:
        return QStringLiteral("bigint GENERATED BY DEFAULT AS IDENTITY");
    }
    return QStringLiteral("text COLLATE ucs_basic");
}

QString PostgresDialect::defaultClause(const FieldDef& f) const {
    if (f.defaultValue.isEmpty()) return {};
    if (f.defaultValue.compare(QLatin1String("CURRENT_TIMESTAMP"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(" DEFAULT to_char(localtimestamp(0), 'YYYY-MM-DD HH24:MI:SS')");
    const QVariant v = f.defaultStorage();
    if (f.type == FieldType::String) return QStringLiteral(" DEFAULT ") + literal(v.toString());
    return QStringLiteral(" DEFAULT ") + v.toString();
}

FieldDef PostgresDialect::fieldFromColumn(const ColumnInfo& column) const {
    // The catalog comment holds the embedded engine's declaration (columnComment).
    return SqlDialect::sqlite().fieldFromColumn(column);
}

QString PostgresDialect::rowId() const {
    return QStringLiteral("rowid");
}

QString PostgresDialect::hiddenColumns() const {
    return QStringLiteral("rowid bigint NOT NULL DEFAULT nextval('qv_rowid') PRIMARY KEY");
}

QStringList PostgresDialect::beforeCreateTables() const {
    return {QStringLiteral("CREATE SEQUENCE IF NOT EXISTS qv_rowid")};
}

QStringList PostgresDialect::describeTable(const TableDef& t) const {
    QStringList out{QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(quote(t.name), literal(t.name))};
    for (const FieldDef& f : t.fields)
        out << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3").arg(quote(t.name), quote(f.name), literal(columnComment(f)));
    return out;
}

QStringList PostgresDialect::describeIndex(const QString& table, const IndexDef& index) const {
    const QString physical = physicalIndexName(table, index.primary ? QString() : index.name);
    QStringList keys;
    for (const QString& f : index.fields)
        keys << f + (index.descending ? QStringLiteral("|1|") : QStringLiteral("|0|")) +
                    (index.caseInsensitive ? QStringLiteral("lower") : QString());
    return {QStringLiteral("COMMENT ON INDEX %1 IS %2")
                .arg(quote(physical), literal(physical + QLatin1Char('\t') + keys.join(QLatin1Char(';'))))};
}

QStringList PostgresDialect::afterCopyStatements(const TableDef& t) const {
    QStringList out;
    for (const FieldDef& f : t.fields)
        if (f.type == FieldType::AutoInc)
            out << QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), coalesce(max(%3), 0) + 1, false) FROM %4")
                       .arg(literal(serverName(t.name)), literal(serverName(f.name)), quote(f.name), quote(t.name));
    return out;
}

QString PostgresDialect::nullsLow(bool descending) const {
    return descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
}

// Letters are folded in the code-point collation, which folds A-Z only, as the embedded engine.
QString PostgresDialect::caselessCompare(const QString& left, const QString& op, const QString& right) const {
    return caselessKey(left) + QLatin1Char(' ') + op + QLatin1Char(' ') + caselessKey(right);
}

QString PostgresDialect::caselessKey(const QString& expression) const {
    return QStringLiteral("lower((%1) COLLATE ucs_basic)").arg(expression);
}

QString PostgresDialect::caselessLike(const QString& text, const QString& pattern) const {
    // No escape character, as on the embedded engine.
    return caselessKey(text) + QStringLiteral(" LIKE ") + caselessKey(pattern) + QStringLiteral(" ESCAPE ''");
}

QString PostgresDialect::upper(const QString& expression) const {
    return QStringLiteral("upper((%1) COLLATE ucs_basic)").arg(expression);
}

QString PostgresDialect::upsert(const QString& table, const QStringList& keyColumns,
                                const QStringList& columns) const {
    return SqlDialect::sqlite().upsert(table, keyColumns, columns);
}

QString PostgresDialect::integrityCheckQuery(const QString& table) const {
    Q_UNUSED(table);
    // The server keeps its own pages; there is nothing for the program to check.
    return QStringLiteral("SELECT 'ok'");
}

QString PostgresDialect::quickCheckQuery(int maxProblems) const {
    Q_UNUSED(maxProblems);
    return QStringLiteral("SELECT 'ok'");
}

QString PostgresDialect::rebuildIndexesStatement(const QString& table) const {
    return QStringLiteral("REINDEX TABLE %1").arg(quote(table));
}

QString PostgresDialect::unindexedScanQuery(const QString& table) const {
    return QStringLiteral("SELECT * FROM %1").arg(quote(table));
}

void PostgresDialect::forgetIndexes(TDatabase& db, const QString& table) const {
    Q_UNUSED(db);
    Q_UNUSED(table);
}

QString PostgresDialect::snapshotInto() const {
    // A server database is saved with the server's own tools; no statement writes a file.
    return {};
}

QString PostgresDialect::compactStatement() const {
    return QStringLiteral("VACUUM");
}

QString PostgresDialect::analyzeStatement() const {
    return QStringLiteral("ANALYZE");
}

} // namespace qv
