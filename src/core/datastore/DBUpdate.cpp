/*
 * Brings the tables of a database from the schema version they are at to the one this program
 * defines, creating missing tables on the way. For each table history the current version is read
 * from its stamp or recognised from its layout, then the matching steps are applied in turn:
 * convert data, rebuild the table in the new layout, stamp the new version. One table is one
 * transaction, so a failure leaves that table as it was while the others go on. PlanUpgrade makes
 * the same comparison without changing anything; UpgradeTables and UpdateDatabase share one run
 * and differ in how they tell of errors.
 */
#include "core/datastore/DBUpdate.h"

#include "core/common/prompter.h"
#include "core/common/commatext.h"
#include "core/config/translate.h"
#include "core/datastore/database.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/ddl.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/table.h"

#include <algorithm>

namespace qv {

using D = SqlDialect;

namespace {

// The layout a table has in the database now, read from the catalog.
TableDef actualLayout(TDatabase& db, const QString& table) {
    // A component of its own is opened here, so the cursors of the data module's components are
    // not moved. The version numbers of the result are not filled in; callers compare fields and
    // indexes.
    TTable t(db, table);
    t.open();
    TableDef def;
    def.name = t.tableName();
    def.fields = t.fieldDefs();
    def.indexes = t.indexDefs();
    t.close();
    return def;
}

bool sameFields(const TableDef& a, const TableDef& b) {
    if (a.fields.size() != b.fields.size()) return false;
    // Fields are compared by position, so the same fields in another order are a different layout.
    // Size counts for text fields alone: a text field of 30 differs from one of 40, while a size
    // difference in a number field is ignored.
    for (int i = 0; i < a.fields.size(); ++i)
        if (a.fields[i].name.compare(b.fields[i].name, Qt::CaseInsensitive) != 0 ||
            a.fields[i].type != b.fields[i].type || (a.fields[i].isText() && a.fields[i].size != b.fields[i].size))
            return false;
    return true;
}

QStringList indexNames(const TableDef& def) {
    QStringList out;
    // The primary index is listed as an empty name, so what it is called does not matter. A
    // primary index plus "ByRoom" and "ByName" gives "", "byname", "byroom" after sorting,
    // whatever order they were created in. The fields of an index are not compared.
    for (const IndexDef& i : def.indexes)
        out << (i.primary ? QString() : i.name.toLower());
    out.sort();
    return out;
}

// A table without a version row (made by hand or by a tool) is placed by its layout: the newest
// version whose fields and indexes it has.
SchemaVersion versionOf(TDatabase& db, const TableHistory& h) {
    const TableVersion stored = ReadTableVersion(db, h.table);
    // A stamp is taken at its word; the layout is looked at when there is none.
    if (stored.stamped) return {stored.major, stored.minor};
    const TableDef actual = actualLayout(db, h.table);
    QList<SchemaVersion> known = KnownVersions(h.table);
    // Reversed so that the search meets the newest version first: when two versions have the same
    // layout, the later one wins and the steps between them are not run.
    std::reverse(known.begin(), known.end());
    for (const SchemaVersion& v : known) {
        const TableDef at = DefinitionAtVersion(h.table, v.major, v.minor);
        if (sameFields(at, actual) && indexNames(at) == indexNames(actual)) return v;
    }
    throw EngineError(EngineCode::General,
                      QStringLiteral("The table %1 has no version and a layout this program does not know")
                          .arg(h.table));
}

SchemaVersion currentVersion(const QString& table) {
    // The table must have a current definition, since the result is used without a test. The names
    // passed here come from the schema history.
    const TableDef* def = FindTableDef(table);
    return {def->major, def->minor};
}

// Rewrites a table in a new layout, keeping every row: fields are copied from where they were
// before the step. Runs inside the caller's transaction.
void restructure(TDatabase& db, const TableDef& before, const TableDef& after, const QList<int>& sources) {
    const SqlDialect& d = db.dialect();
    TableDef building = after;
    building.name = after.name + QStringLiteral("_QvUpgrade");
    // A table left over under the temporary name would make the CREATE below fail.
    if (db.tableExists(building.name)) db.exec(QStringLiteral("DROP TABLE %1").arg(D::quote(building.name)));
    // Just the name and the fields are passed on, and the first statement is the one that makes
    // the table. Indexes follow at the end, under the final table name.
    db.exec(CreateTableStatements(d, TableDef{building.name, {}, 0, 0, {}, false, building.fields, {}}).first());

    QStringList into, from;
    QVariantList binds;
    for (int i = 0; i < after.fields.size(); ++i) {
        // A negative source marks a field that is new in this layout. It is left out of the INSERT
        // and gets whatever the new table gives an unnamed column. With the new fields A, B, C and
        // the sources 0, -1, 1, the copy fills A from old field 0 and C from old field 1.
        if (sources[i] < 0) continue;
        const FieldDef& now = after.fields[i];
        const QString old = D::quote(before.fields[sources[i]].name);
        into << D::quote(now.name);
        // A field that becomes required takes its default where it was empty.
        if (now.required && !now.defaultValue.isEmpty()) {
            // The binds are added in the same pass as the question marks, so both stay in the same
            // order.
            from << QStringLiteral("COALESCE(%1, ?)").arg(old);
            binds << now.defaultStorage();
        } else {
            from << old;
        }
    }
    if (!into.isEmpty())
        db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                    .arg(D::quote(building.name), into.join(QStringLiteral(", ")), from.join(QStringLiteral(", ")),
                         D::quote(before.name)),
                binds);
    // The old table goes only after its rows are copied, and it has to go before the rename
    // because the new one usually takes its name.
    db.exec(QStringLiteral("DROP TABLE %1").arg(D::quote(before.name)));
    db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(D::quote(building.name), D::quote(after.name)));
    for (const IndexDef& i : after.indexes)
        db.exec(CreateIndexStatement(d, after.name, i));
}

QString firstField(const TableDef& def) {
    // The conversions use the first field as the key of a row. It is found by position, so they do
    // not depend on what it is called in the version at hand.
    return def.fields.isEmpty() ? QString() : def.fields.first().name;
}

// Old versions kept class keys in ClassQualifications; the field now holds class types. Each
// type is listed once, in the order first met.
void convertQualifications(TDatabase& db, const TableDef& instructors) {
    const QString key = D::quote(firstField(instructors));
    QList<QPair<QVariant, QString>> rows;
    {
        // The rows are read completely and the query is finished before the updates start, so the
        // table is not changed under an open cursor.
        QSqlQuery& q = db.prepared(QStringLiteral("SELECT %1, ClassQualifications FROM Instructors").arg(key));
        db.run(q, {});
        while (q.next())
            rows << qMakePair(q.value(0), q.value(1).toString());
        q.finish();
    }
    for (const auto& [id, classes] : rows) {
        QStringList entries, types;
        entries = SplitCommaFields(classes);
        for (const QString& entry : entries) {
            const QString cls = entry.trimmed();
            if (cls.isEmpty()) continue;
            // A class that is not found, or has no type, adds nothing. If A1 and A2 are of type
            // Math and B1 is of type Art, "A1, B1,A2" becomes "Math,Art".
            const QString type =
                db.scalar(QStringLiteral("SELECT ClassType FROM Classes WHERE Class = ?"), {cls}).toString();
            if (!type.isEmpty() && !types.contains(type)) types << type;
        }
        // An instructor left without any type gets null rather than an empty text.
        db.exec(QStringLiteral("UPDATE Instructors SET ClassQualifications = ? WHERE %1 = ?").arg(key),
                {types.isEmpty() ? QVariant() : QVariant(types.join(QLatin1Char(','))), id});
    }
}

// Old versions kept one availability window per instructor; it becomes an Availability row of
// entity type 0 with no days and no dates.
void convertInstructorHours(TDatabase& db, const TableDef& instructors) {
    // Instructors with no start time get no row. The statement needs the old AvailableFrom and
    // AvailableTo fields, so it has to run before the table is rebuilt without them.
    db.exec(QStringLiteral("INSERT INTO Availability (EntityID, EntityType, TimeFrom, TimeTo) SELECT %1, 0, "
                           "AvailableFrom, AvailableTo FROM Instructors WHERE AvailableFrom IS NOT NULL")
                .arg(D::quote(firstField(instructors))));
}

// Raises one table inside one transaction; returns the line for the report ("" when unchanged).
QString upgradeTable(TDatabase& db, const TableHistory& h) {
    const SchemaVersion target = currentVersion(h.table);
    // An up-to-date table is only read: no write lock is taken for it.
    if (db.tableExists(h.table) && versionOf(db, h) == target) return {};
    TransactionGuard tx(db);
    QString created;
    if (!db.tableExists(h.table)) {
        // A history without a first layout creates the table in its current definition, and no
        // step is needed afterwards. Otherwise the table starts in its old layout and the steps
        // below raise it like any existing one.
        const TableDef& make = h.created.name.isEmpty() ? *FindTableDef(h.table) : h.created;
        CreateTable(db, make);
        created = QStringLiteral("%1 created at %2.%3").arg(h.table).arg(make.major).arg(make.minor);
    }
    // The version is read again now that the transaction is open, because the reading above was
    // made outside it and another workstation may have upgraded the table in between.
    const SchemaVersion start = versionOf(db, h);
    SchemaVersion at = start;
    if (!(at == target)) {
        TableDef actual = actualLayout(db, h.table);
        for (const SchemaStep& s : h.steps) {
            // The steps are walked once in list order, and each applies only if the version
            // reached so far is among its starting versions. A table at 1.1 passes over a step
            // from 1.0, takes one from 1.1 to 2.0, and then matches a later step from 2.0.
            if (!s.from.contains(at)) continue;
            // When the enrollments cannot be moved the chain stops before the table is rebuilt, so
            // the data they come from is still there. Steps done before it are committed, and the
            // next run continues from that version.
            if (s.conversion == StepConversion::MigrateEnrollments && !MigrateEnrollments(db)) break;
            // Conversions run before the rebuild because they read fields in their old form, and
            // they are given the layout as it is before this step.
            if (s.conversion == StepConversion::Qualifications) convertQualifications(db, actual);
            if (s.conversion == StepConversion::InstructorHours) convertInstructorHours(db, actual);
            QList<int> sources;
            TableDef next = ApplySchemaStep(actual, s, &sources);
            // The table keeps the name it has in the database, whatever the step's definition
            // calls it.
            next.name = actual.name;
            restructure(db, actual, next, sources);
            // The stamp is written in the same transaction as the rebuild, so the version and the
            // layout cannot drift apart.
            WriteTableVersion(db, h.table, s.to.major, s.to.minor, FindTableDef(h.table)->description);
            actual = next;
            at = s.to;
        }
    }
    tx.commit();
    if (at == start) return created;
    const QString raised = QStringLiteral("%1 %2 -> %3").arg(h.table, start.text(), at.text());
    return created.isEmpty() ? raised : created + QStringLiteral(", ") + raised;
}

QString errorText(const std::exception& e) {
    // An engine error carries its message as a QString; other exceptions offer plain bytes, which
    // are read in the local encoding.
    if (const auto* engine = dynamic_cast<const EngineError*>(&e)) return engine->message();
    return QString::fromLocal8Bit(e.what());
}

// The tables the repair pass opens, as the data folder's main tables.
const QStringList& repairedTables() {
    static const QStringList t{QStringLiteral("Classes"),        QStringLiteral("Rooms"),
                               QStringLiteral("Instructors"),    QStringLiteral("Students"),
                               QStringLiteral("Terms"),          QStringLiteral("Buildings"),
                               QStringLiteral("Security"),       QStringLiteral("Users"),
                               QStringLiteral("StudentClasses"), QStringLiteral("StudentPreReqs"),
                               QStringLiteral("ClassTypes")};
    return t;
}

template <typename OnError> UpgradeReport upgradeAll(TDM& dm, OnError&& onError) {
    UpgradeReport r;
    for (const QString& name : repairedTables()) {
        TTable* t = dm.tableComponent(name);
        // A missing table is made by its step below.
        if (!t || !dm.DB.tableExists(name)) continue;
        const bool wasOpen = t->active();
        // Opening through the data module is what gives a damaged table its repair before the
        // upgrade reads it. A table that was closed is closed again.
        dm.OpenTable(*t);
        if (!wasOpen) t->close();
    }
    for (const TableHistory& h : SchemaHistory()) {
        try {
            // The upgrade may drop and rebuild the table, so its component must not keep a cursor
            // on it. It is not reopened here.
            if (TTable* t = dm.tableComponent(h.table)) t->close();
            const QString line = upgradeTable(dm.DB, h);
            if (!line.isEmpty()) r.changed << line;
        } catch (const EngineError& e) {
            // A table in use elsewhere goes into its own list without a call to onError, and the
            // loop goes on with the next table.
            if (e.code() == EngineCode::Locked) {
                r.locked << h.table;
                continue;
            }
            r.errors << qMakePair(h.table, e.message());
            onError(h.table, e.message());
        } catch (const std::exception& e) {
            r.errors << qMakePair(h.table, errorText(e));
            onError(h.table, errorText(e));
        }
    }
    return r;
}

} // namespace

QString TablePlan::describe() const {
    if (!problem.isEmpty()) return QStringLiteral("%1: %2").arg(table, problem);
    if (create && from == to) return QStringLiteral("%1 created at %2").arg(table, to.text());
    // For a table made in an old layout the starting version appears twice: from 1.0 and to 3.0 it
    // reads as created at 1.0, then 1.0 -> 3.0.
    if (create) return QStringLiteral("%1 created at %2, then %3 -> %4").arg(table, from.text(), from.text(), to.text());
    return QStringLiteral("%1 %2 -> %3").arg(table, from.text(), to.text());
}

QList<TablePlan> PlanUpgrade(TDatabase& db) {
    QList<TablePlan> out;
    for (const TableHistory& h : SchemaHistory()) {
        TablePlan p;
        p.table = h.table;
        p.to = currentVersion(h.table);
        if (!db.tableExists(h.table)) {
            p.create = true;
            const TableDef& make = h.created.name.isEmpty() ? *FindTableDef(h.table) : h.created;
            // For a missing table the starting version is the one upgradeTable would create it at,
            // so from equals to when no step would follow.
            p.from = {make.major, make.minor};
            out << p;
            continue;
        }
        try {
            p.from = versionOf(db, h);
        } catch (const EngineError& e) {
            // A table whose version cannot be told stays in the plan with its reason, and the
            // remaining tables are still planned.
            p.problem = e.message();
            out << p;
            continue;
        }
        if (!(p.from == p.to)) out << p;
    }
    return out;
}

UpgradeReport UpgradeTables(TDM& dm) {
    // Nothing is shown to the user here; the caller finds the errors in the report.
    return upgradeAll(dm, [](const QString&, const QString&) {});
}

void UpdateDatabase(TDM& dm) {
    const UpgradeReport r =
        upgradeAll(dm, [](const QString&, const QString& message) { MsgBox(message, MsgIcon::Warning); });
    if (r.failed())
        MsgBox(TranslateText(QStringLiteral("Database Update Failed. This new version requires database updates. "
                                            "Make sure no one else is using the software and restart.")),
               MsgIcon::Warning);
}

// Turns the comma-separated Classes text of each student into StudentClasses rows, all or none. A
// failure of any kind is answered with false instead of an exception, which upgradeTable takes as
// the sign to stop raising the table.
bool MigrateEnrollments(TDatabase& db) {
    try {
        TransactionGuard tx(db);
        const QString student = D::quote(firstField(actualLayout(db, QStringLiteral("Students"))));
        const QString enrolled = D::quote(firstField(actualLayout(db, QStringLiteral("StudentClasses"))));
        QList<QPair<QVariant, QString>> rows;
        {
            QSqlQuery& q = db.prepared(QStringLiteral("SELECT %1, Classes FROM Students").arg(student));
            db.run(q, {});
            while (q.next())
                rows << qMakePair(q.value(0), q.value(1).toString());
            q.finish();
        }
        // The NOT EXISTS test lets the migration run again, and lets a class be listed twice,
        // without adding a second row. Student 7 with "A1, B2,A1" gets two rows. The key and class
        // are bound twice, first for the new row and then for the test.
        const QString insert = QStringLiteral("INSERT INTO StudentClasses (%1, Class) SELECT ?, ? WHERE NOT EXISTS "
                                              "(SELECT 1 FROM StudentClasses WHERE %1 = ? AND Class = ?)")
                                   .arg(enrolled);
        for (const auto& [id, classes] : rows) {
            QStringList entries;
            entries = SplitCommaFields(classes);
            for (const QString& entry : entries) {
                const QString cls = entry.trimmed();
                if (!cls.isEmpty()) db.exec(insert, {id, cls, id, cls});
            }
        }
        tx.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace qv
