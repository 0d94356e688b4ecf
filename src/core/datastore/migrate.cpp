/*
 * Copies a school's tables from one open database into another, all or nothing. CopySchool first
 * refuses a target that holds tables, then opens a transaction on the source and checks its
 * versions and columns before the target is written. Inside a second transaction the tables are
 * made, and each is filled, renumbered and counted before the commit. Failures travel as
 * exceptions that skip the commit, while the CopyReport collects row counts and the names of
 * tables not copied.
 */
#include "core/datastore/migrate.h"

#include "core/datastore/database.h"
#include "core/datastore/ddl.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/schema.h"
#include "core/datastore/serverdialect.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace qv {
namespace {

using D = SqlDialect;

// Names come back in lower case, so callers must lower-case a name before looking it up.
QSet<QString> columnsOf(TDatabase& db, const QString& table) {
    QSet<QString> out;
    QSqlQuery& q = db.prepared(db.dialect().columnsQuery());
    db.run(q, {table});
    while (q.next())
        out.insert(q.value(0).toString().toLower());
    // The prepared query is held by reference and belongs to the database object, so its result is
    // closed here rather than left open.
    q.finish();
    return out;
}

qint64 countRows(TDatabase& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(D::quote(table))).toLongLong();
}

// What the definitions say of the source, before anything is written.
void checkSource(TDatabase& source, CopyReport& report) {
    QSet<QString> known;
    for (const TableDef& t : DatabaseSchema())
        known.insert(t.name.toLower());
    // The version table is not taken from the definitions, so without this it would be reported as
    // left behind.
    known.insert(VersionTableName().toLower());
    for (const QString& name : source.tableNames())
        if (!known.contains(name.toLower())) report.leftBehind << name;
    for (const TableDef& t : DatabaseSchema()) {
        if (!source.tableExists(t.name)) continue;
        const TableVersion v = ReadTableVersion(source, t.name);
        // A table without a version stamp passes here and is judged by its columns alone.
        if (v.stamped && (v.major != t.major || v.minor != t.minor))
            throw CopyError(QStringLiteral("the table %1 is at version %2.%3, this program's is %4; upgrade the "
                                           "data folder first (quorvin upgrade)")
                                .arg(t.name)
                                .arg(v.major)
                                .arg(v.minor)
                                .arg(t.version()));
        // Only surplus source columns are refused. A defined column the source lacks is let
        // through, and copyTable leaves it out of the INSERT.
        QSet<QString> defined;
        for (const FieldDef& f : t.fields)
            defined.insert(f.name.toLower());
        for (const QString& c : columnsOf(source, t.name))
            if (!defined.contains(c))
                throw CopyError(QStringLiteral("the table %1 has a column %2 this program does not know; upgrade "
                                               "the data folder first (quorvin upgrade)")
                                    .arg(t.name, c));
    }
}

void copyTable(TDatabase& source, TDatabase& target, const TableDef& t, CopyReport& report) {
    const QSet<QString> present = columnsOf(source, t.name);
    // Both lists grow together: with fields A, B, C and a source holding a and c, the columns are
    // "A", "C" and the marks ?, ?.
    QStringList cols, marks;
    for (const FieldDef& f : t.fields)
        if (present.contains(f.name.toLower())) {
            cols << D::quote(f.name);
            marks << QStringLiteral("?");
        }
    // One prepared statement, run without the per-statement savepoint of a server transaction:
    // any failure ends the whole copy anyway.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(D::quote(t.name), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QSqlQuery insert(target.sqlDatabase());
    // This query bypasses the database object's own run(), so the dialect's rewriting of the text
    // is applied by hand.
    if (!insert.prepare(FormsOf(target.dialect()).statementText(sql))) throw engineErrorFrom(insert.lastError(), sql);
    // In the order the rows were made, so that both engines step through them alike.
    QSqlQuery rows(source.sqlDatabase());
    // Rows are read once from first to last, so the driver need not keep earlier ones for stepping
    // back.
    rows.setForwardOnly(true);
    const QString select = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                               .arg(cols.join(QStringLiteral(", ")), D::quote(t.name), source.dialect().rowId());
    if (!rows.exec(FormsOf(source.dialect()).statementText(select))) throw engineErrorFrom(rows.lastError(), select);
    qint64 copied = 0;
    while (rows.next()) {
        // The SELECT and the INSERT are built from the same column list, so position i means the
        // same column in both.
        for (int i = 0; i < cols.size(); ++i)
            insert.bindValue(i, rows.value(i));
        if (!insert.exec()) throw engineErrorFrom(insert.lastError(), t.name);
        ++copied;
    }
    insert.finish();
    // Must follow the inserts, since the numbering is derived from the copied rows: on PostgreSQL
    // a highest number of 57 makes the next one 58, and an empty table starts at 1.
    for (const QString& s : FormsOf(target.dialect()).afterCopyStatements(t))
        target.scalar(s);
    const qint64 there = countRows(source, t.name);
    const qint64 here = countRows(target, t.name);
    // next() also returns false on a read error, so a loop that ended early shows up as copied
    // being less than the source count.
    if (copied != there || here != there)
        throw CopyError(QStringLiteral("the table %1 holds %2 rows, %3 arrived; nothing was kept")
                            .arg(t.name)
                            .arg(there)
                            .arg(here));
    report.rows.insert(t.name, here);
}

} // namespace

CopyReport CopySchool(TDatabase& source, TDatabase& target) {
    CopyReport report;
    const QStringList existing = target.tableNames();
    if (!existing.isEmpty())
        throw CopyError(QStringLiteral("the target database is not empty (it holds %1); a school is only moved "
                                       "into an empty database")
                            .arg(existing.mid(0, 5).join(QStringLiteral(", "))));
    // Writers of the source wait until the copy is done, so that it is one moment's school.
    TransactionGuard hold(source);
    // Runs with the source already held, so what is checked is also what gets copied.
    checkSource(source, report);
    TransactionGuard tx(target);
    CreateMissingTables(target);
    for (const TableDef& t : DatabaseSchema())
        if (source.tableExists(t.name))
            copyTable(source, target, t, report);
        else
            report.rows.insert(t.name, 0);
    // The target is committed before the source is let go. The copy only reads the source, so
    // rolling that side back loses nothing.
    tx.commit();
    hold.rollback();
    return report;
}

} // namespace qv
