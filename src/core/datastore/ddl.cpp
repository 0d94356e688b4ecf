/*
 * Turns table definitions into SQL for the connection's dialect, runs it, and records a version
 * row for the tables made. Building statements touches no database; CreateTable runs them, first
 * preparing the version table, then creating table and indexes, then stamping the version.
 * CreateMissingTables repeats this over the whole schema inside an outer transaction, so
 * transaction guards nest here.
 */
#include "core/datastore/ddl.h"

#include "core/datastore/database.h"
#include "core/datastore/serverdialect.h"
#include "core/datastore/sqldialect.h"

namespace qv {

using D = SqlDialect;

namespace {

// Table names in the version table match without case, as table names do.
QString versionKey(const TDatabase& db) {
    return db.dialect().caselessCompare(QStringLiteral("TableName"), QStringLiteral("="),
                                        QStringLiteral("?"));
}

} // namespace

// Each column term is built in a fixed order: quoted name, caseless wrapping, DESC, null
// placement. KeyOrderBy builds its terms the same way; if the two drift apart, the engine may no
// longer step through that order by this index.
QString CreateIndexStatement(const SqlDialect& d, const QString& table, const IndexDef& index) {
    QStringList cols;
    for (const QString& f : index.fields) {
        QString c = D::quote(f);
        if (index.caseInsensitive) c = d.caselessKey(c);
        if (index.descending) c += QStringLiteral(" DESC");
        c += FormsOf(d).nullsLow(index.descending);
        cols << c;
    }
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.isUnique() ? QStringLiteral("UNIQUE ") : QString(),
             D::quote(D::physicalIndexName(table, index.primary ? QString() : index.name)), D::quote(table),
             cols.join(QStringLiteral(", ")));
}

QStringList CreateTableStatements(const SqlDialect& d, const TableDef& t) {
    QStringList cols;
    if (!FormsOf(d).hiddenColumns().isEmpty()) cols << FormsOf(d).hiddenColumns();
    for (const FieldDef& f : t.fields) {
        QString c = D::quote(f.name) + QLatin1Char(' ') + d.columnType(f);
        if (f.required) c += QStringLiteral(" NOT NULL");
        c += d.defaultClause(f);
        cols << c;
    }
    QStringList out{
        QStringLiteral("CREATE TABLE %1 (%2)").arg(D::quote(t.name), cols.join(QStringLiteral(", ")))};
    // Order matters: the table must exist before its indexes, and descriptions follow the object
    // they describe.
    out << FormsOf(d).describeTable(t);
    for (const IndexDef& i : t.indexes)
        out << CreateIndexStatement(d, t.name, i) << FormsOf(d).describeIndex(t.name, i);
    return out;
}

// The dialect's preparatory statements run only while the version table is missing, so its
// presence also marks the database as prepared. CreateTable therefore calls this before running
// its own statements.
void EnsureVersionTable(TDatabase& db) {
    if (db.tableExists(VersionTableName())) return;
    const SqlDialect& d = db.dialect();
    TransactionGuard tx(db);
    for (const QString& s : FormsOf(d).beforeCreateTables())
        db.exec(s);
    // IF NOT EXISTS covers another connection making the table between the check above and this
    // statement.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (TableName VARCHAR(64) NOT NULL PRIMARY KEY, "
                           "Major INTEGER NOT NULL, Minor INTEGER NOT NULL, Description VARCHAR(100))")
                .arg(D::quote(VersionTableName())));
    for (const QString& s : FormsOf(d).describeTable(TableDef{VersionTableName(), {}, 1, 0, {}, false, {}, {}}))
        db.exec(s);
    tx.commit();
}

// A missing version table gives the same unstamped 0.0 as a missing row. The == operator ignores
// `stamped`, so test that flag to tell a stored 0.0 from no row.
TableVersion ReadTableVersion(TDatabase& db, const QString& table) {
    TableVersion v;
    if (!db.tableExists(VersionTableName())) return v;
    QSqlQuery& q = db.prepared(QStringLiteral("SELECT Major, Minor, Description FROM %1 WHERE %2")
                                   .arg(D::quote(VersionTableName()), versionKey(db)));
    db.run(q, {table});
    if (q.next()) {
        v.major = q.value(0).toInt();
        v.minor = q.value(1).toInt();
        v.description = q.value(2).toString();
        v.stamped = true;
    }
    q.finish();
    return v;
}

// Delete then insert serves both a first stamp and a restamp, and replaces a row whose name
// differs only in case. No transaction is opened around the pair; CreateTable supplies one.
void WriteTableVersion(TDatabase& db, const QString& table, int major, int minor,
                       const QString& description) {
    EnsureVersionTable(db);
    db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(D::quote(VersionTableName()), versionKey(db)),
            {table});
    db.exec(QStringLiteral("INSERT INTO %1 (TableName, Major, Minor, Description) VALUES (?, ?, ?, ?)")
                .arg(D::quote(VersionTableName())),
            {table, major, minor, description});
}

void CreateTable(TDatabase& db, const TableDef& t) {
    TransactionGuard tx(db);
    EnsureVersionTable(db);
    for (const QString& s : CreateTableStatements(db.dialect(), t))
        db.exec(s);
    WriteTableVersion(db, t.name, t.major, t.minor, t.description);
    tx.commit();
}

void DropTable(TDatabase& db, const QString& table) {
    TransactionGuard tx(db);
    const QString actual = db.tableName(table);
    if (!actual.isEmpty()) db.exec(QStringLiteral("DROP TABLE %1").arg(D::quote(actual)));
    // The version row is removed even when the table itself was already gone.
    if (db.tableExists(VersionTableName()))
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(D::quote(VersionTableName()), versionKey(db)),
                {table});
    tx.commit();
}

QStringList CreateMissingTables(TDatabase& db) {
    QStringList created;
    TransactionGuard tx(db);
    EnsureVersionTable(db);
    for (const TableDef& t : DatabaseSchema()) {
        if (db.tableExists(t.name)) continue;
        CreateTable(db, t);
        created << t.name;
    }
    tx.commit();
    return created;
}

} // namespace qv
