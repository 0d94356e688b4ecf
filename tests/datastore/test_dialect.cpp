// The SQL dialect of the embedded engine: column types read back as written, the catalog
// queries, text comparisons, upsert and the keyset builders a table cursor runs.
#include "core/datastore/database.h"
#include "core/datastore/ddl.h"
#include "core/datastore/keysetsql.h"
#include "core/datastore/sqldialect.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <algorithm>

using namespace qv;

namespace {

// The defaults describe an optional field with no size and no default value, so the table below
// spells out only what differs.
FieldDef field(const QString& name, FieldType type, int size = 0, bool required = false,
               const QString& dflt = {}) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.required = required;
    f.defaultValue = dflt;
    return f;
}

// Runs the dialect's column query and turns each result row back into a field definition, the
// reverse of what the table creation does.
QList<FieldDef> readColumns(TDatabase& db, const QString& table) {
    QList<FieldDef> out;
    QSqlQuery& q = db.prepared(db.dialect().columnsQuery());
    db.run(q, {table});
    while (q.next())
        out << db.dialect().fieldFromColumn({q.value(0).toString(), q.value(1).toString(),
                                             q.value(2).toInt() != 0, q.value(3).toString(),
                                             q.value(4).toInt() == 1});
    // The prepared statement is held by the database and handed out by reference, so it is
    // finished here to release its cursor before other statements change the tables.
    q.finish();
    return out;
}

// The database opens in the constructor and lives in memory, so a test needs no folder and starts
// without tables.
struct MemoryDb {
    TDatabase db{QStringLiteral("Memory")};
    MemoryDb() { db.connectInMemory(); }
};

} // namespace

// What CREATE TABLE writes for a field is what the table component reads back: type, size,
// required flag and default, for every kind of field and every table of a data folder.
TEST(Dialect, DeclaredTypesReadBackAsWritten) {
    // Covers the edge cases by hand: a quote inside a default, text without a size, both boolean
    // defaults and a default that is an expression and not a literal.
    TableDef t;
    t.name = QStringLiteral("Everything");
    t.fields = {
        field("Id", FieldType::AutoInc),
        field("Name", FieldType::String, 30, true, "O'Brien"),
        field("Plain", FieldType::String),
        field("Count", FieldType::Integer, 0, false, "7"),
        field("Small", FieldType::Word),
        field("Yes", FieldType::Boolean, 0, true, "True"),
        field("No", FieldType::Boolean, 0, false, "False"),
        field("Day", FieldType::Date),
        field("At", FieldType::Time),
        field("Stamp", FieldType::DateTime, 0, false, "CURRENT_TIMESTAMP"),
        field("Fee", FieldType::Currency, 0, false, "0"),
        field("Ratio", FieldType::Float),
    };
    QList<TableDef> tables = DatabaseSchema();
    tables.prepend(t);
    MemoryDb m;
    for (const TableDef& def : tables) {
        for (const QString& s : CreateTableStatements(m.db.dialect(), def))
            m.db.exec(s);
        const QList<FieldDef> back = readColumns(m.db, def.name);
        // This assertion is fatal because the loop below indexes both lists by the same position.
        ASSERT_EQ(back.size(), def.fields.size()) << def.name.toStdString();
        for (int i = 0; i < back.size(); ++i) {
            const FieldDef& w = def.fields[i];
            const FieldDef& r = back[i];
            const std::string where = (def.name + "." + w.name).toStdString();
            EXPECT_EQ(r.name, w.name) << where;
            EXPECT_EQ(r.type, w.type) << where << " declared " << m.db.dialect().columnType(w).toStdString();
            // Text with a size keeps it, so 30 reads back as 30; text without one reads back as
            // 255, and all other kinds as 0.
            EXPECT_EQ(r.size, w.isText() ? (w.size > 0 ? w.size : 255) : 0) << where;
            EXPECT_EQ(r.required, w.required) << where;
            // Defaults are compared without regard to case, as keywords such as True need not come
            // back in the spelling they were given.
            EXPECT_EQ(r.defaultValue.toLower(), w.defaultValue.toLower()) << where;
        }
    }
}

TEST(Dialect, CatalogListsTablesAndIndexesAsCreated) {
    MemoryDb m;
    const SqlDialect& d = m.db.dialect();
    // The AUTOINCREMENT column makes the engine's own bookkeeping table; it is not listed.
    m.db.exec("CREATE TABLE \"Zed\" (Id INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(10), N INTEGER)");
    m.db.exec("CREATE TABLE \"Alpha\" (A VARCHAR(5))");
    m.db.exec("INSERT INTO Zed (Name) VALUES ('x')");
    // Zed was created first, so the result also shows that the list is sorted by name.
    EXPECT_EQ(m.db.tableNames(), (QStringList{"Alpha", "Zed"}));
    // The lookup ignores case and returns the spelling used at creation; an unknown name gives an
    // empty string.
    EXPECT_EQ(m.db.tableName("zED"), "Zed");
    EXPECT_EQ(m.db.tableName("Nothing"), "");

    // ByName sets its last three flags and Plain sets none, so the two differ in what the catalog
    // reports about them.
    IndexDef byName{"ByName", {"Name", "N"}, false, true, true, true};
    IndexDef plain{"Plain", {"N"}, false, false, false, false};
    m.db.exec(CreateIndexStatement(d, "Zed", byName));
    m.db.exec(CreateIndexStatement(d, "Zed", plain));
    QSqlQuery& q = m.db.prepared(d.indexesQuery());
    // The table is asked for in lower case, and its indexes must still be found.
    m.db.run(q, {"zed"});
    QList<std::tuple<QString, bool, QString>> indexes;
    while (q.next())
        indexes << std::make_tuple(q.value(0).toString(), q.value(1).toInt() != 0, q.value(2).toString());
    q.finish();
    ASSERT_EQ(indexes.size(), 2);
    // Index names carry the table name in front, as in "Zed:ByName", so two tables can each have
    // an index of the same short name.
    EXPECT_EQ(std::get<0>(indexes[0]), "Zed:ByName");
    EXPECT_TRUE(std::get<1>(indexes[0]));
    EXPECT_EQ(std::get<0>(indexes[1]), "Zed:Plain");
    EXPECT_FALSE(std::get<1>(indexes[1]));
    EXPECT_TRUE(std::get<2>(indexes[1]).startsWith("CREATE INDEX"));

    QSqlQuery& c = m.db.prepared(d.indexColumnsQuery());
    m.db.run(c, {"Zed:ByName"});
    QStringList cols;
    while (c.next()) {
        cols << c.value(0).toString();
        EXPECT_TRUE(c.value(1).toInt());
        // The caseless collation is reported for N as well, although that column holds integers.
        EXPECT_TRUE(d.isCaselessCollation(c.value(2).toString()));
    }
    c.finish();
    EXPECT_EQ(cols, (QStringList{"Name", "N"}));

    EXPECT_EQ(m.db.scalar(d.integrityCheckQuery("Zed")).toString(), "ok");
    // Nothing is compared here; the statement only has to run without throwing.
    m.db.exec(d.rebuildIndexesStatement("Zed"));
}

TEST(Dialect, TextComparisonsIgnoreCaseWhereAsked) {
    MemoryDb m;
    const SqlDialect& d = m.db.dialect();
    // The conditions are built around placeholders, so left and right are bound as values and not
    // pasted into the text.
    struct Case {
        QString sql;
        QString left, right;
        bool match;
    };
    // The "<" case shows the difference best: by character code "apple" comes after "BANANA",
    // because a is 97 and B is 66, while without case it comes before.
    const Case cases[] = {
        {d.caselessCompare("?", "=", "?"), "Room b", "ROOM B", true},
        {d.caselessCompare("?", "=", "?"), "Room b", "Room c", false},
        {d.caselessCompare("?", "<", "?"), "apple", "BANANA", true},
        {d.caselessLike("?", "?"), "Algebra II", "%ebra i%", true},
        {d.caselessLike("?", "?"), "Algebra", "geo%", false},
        {d.upper("?") + " = " + d.upper("?"), "Fall 2026", "FALL 2026", true},
    };
    // Wrapping the condition in CASE turns it into 1 or 0, so each builder's text can be tested
    // without a table.
    for (const Case& c : cases)
        EXPECT_EQ(m.db.scalar("SELECT CASE WHEN " + c.sql + " THEN 1 ELSE 0 END", {c.left, c.right}).toInt(),
                  c.match ? 1 : 0)
            << c.sql.toStdString() << " " << c.left.toStdString() << " / " << c.right.toStdString();
}

TEST(Dialect, UpsertInsertsThenUpdatesTheRowWithTheSameKey) {
    MemoryDb m;
    const SqlDialect& d = m.db.dialect();
    m.db.exec("CREATE TABLE Settings (Section VARCHAR(20), Name VARCHAR(20), Value VARCHAR(20), "
              "PRIMARY KEY (Section, Name))");
    // The second argument names the key columns and the third all columns to write; the values are
    // bound in the order of the third.
    const QString sql = d.upsert("Settings", {"Section", "Name"}, {"Section", "Name", "Value"});
    m.db.exec(sql, {"Mail", "Host", "a"});
    m.db.exec(sql, {"Mail", "Port", "25"});
    // Same section and name as the first call, so the value changes from a to b and the count
    // stays at two.
    m.db.exec(sql, {"Mail", "Host", "b"});
    EXPECT_EQ(m.db.scalar("SELECT COUNT(*) FROM Settings").toInt(), 2);
    EXPECT_EQ(m.db.scalar("SELECT Value FROM Settings WHERE Name = 'Host'").toString(), "b");
    // Only key columns: an existing row stays as it is.
    m.db.exec(d.upsert("Settings", {"Section", "Name"}, {"Section", "Name"}), {"Mail", "Host"});
    EXPECT_EQ(m.db.scalar("SELECT Value FROM Settings WHERE Name = 'Host'").toString(), "b");
}

// The builders' text for the shapes a cursor asks for.
TEST(KeysetSql, BuildsConditionsAndOrders) {
    const SqlDialect& d = SqlDialect::sqlite();
    // A key order lists its fields, then whether it descends, then whether text is compared
    // without case.
    const KeyOrder ab{{"A", "B"}, false, false};
    const KeyOrder caseless{{"A"}, false, true};
    const KeyOrder desc{{"A"}, true, false};
    // The binds are listed in the order of the question marks in the text; a value is repeated for
    // each place where it is used, and a NULL key takes no bind.
    struct Case {
        const char* what;
        SqlCondition got;
        QString sql;
        QVariantList binds;
    };
    // KeyAfter takes the key values, a row id, whether the row itself is included, and whether to
    // go backwards. For key (x, 2) and row 9 it accepts a greater A, or the same A with a greater
    // B, or the same key with a greater row id. That binds x, then x and 2, then x, 2 and 9. A row
    // id of -1 leaves the row out, so the condition is about the whole group with that prefix.
    const Case cases[] = {
        {"equal, null", KeyEquals(d, {"A", "B"}, {1, QVariant()}), "\"A\" = ? AND \"B\" IS NULL", {1}},
        {"equal caseless text only",
         KeyEquals(d, {"A", "B"}, {"x", 2}, {true, false}),
         "\"A\" = ? COLLATE NOCASE AND \"B\" = ?",
         {"x", 2}},
        {"after row",
         KeyAfter(d, ab, {"x", 2}, 9, false, false),
         "((\"A\" > ?) OR (\"A\" = ? AND \"B\" > ?) OR (\"A\" = ? AND \"B\" = ? AND rowid > ?))",
         {"x", "x", 2, "x", 2, 9}},
        {"before row, null key",
         KeyAfter(d, ab, {QVariant(), 2}, 9, false, true),
         "((\"A\" IS NULL AND (\"B\" < ? OR \"B\" IS NULL)) OR (\"A\" IS NULL AND \"B\" = ? AND rowid < ?))",
         {2, 2, 9}},
        {"at or after prefix",
         KeyAfter(d, ab, {"x"}, -1, true, false),
         "((\"A\" > ?) OR (\"A\" = ? AND 1 = 1))",
         {"x", "x"}},
        {"after prefix, caseless",
         KeyAfter(d, caseless, {"x"}, -1, false, false),
         "((\"A\" > ? COLLATE NOCASE))",
         {"x"}},
        {"after row, descending",
         KeyAfter(d, desc, {5}, 3, true, false),
         "(((\"A\" < ? OR \"A\" IS NULL)) OR (\"A\" = ? AND rowid >= ?))",
         {5, 5, 3}},
        {"nothing after an empty prefix", KeyAfter(d, ab, {}, -1, false, false), "1 = 0", {}},
        {"all of", AllOf({{"a = ?", {1}}, {}, {"(b)", {}}}), "a = ? AND (b)", {1}},
    };
    // NULL sorts lowest. Going backwards from a NULL in A there is nothing smaller, so that branch
    // is absent, while "less than 2" for B has to add "or NULL", because a comparison with NULL is
    // never true in SQL.
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.sql, c.sql) << c.what;
        EXPECT_EQ(c.got.binds, c.binds) << c.what;
    }
    // The row id always closes the order, so rows with equal keys still have a fixed sequence. Its
    // direction follows the reverse flag alone: reversing a descending key gives A ascending but
    // the row id descending.
    EXPECT_EQ(KeyOrderBy(d, ab, false), "\"A\", \"B\", rowid");
    EXPECT_EQ(KeyOrderBy(d, caseless, true), "\"A\" COLLATE NOCASE DESC, rowid DESC");
    EXPECT_EQ(KeyOrderBy(d, desc, true), "\"A\", rowid DESC");
    EXPECT_EQ(KeyOrderBy(d, KeyOrder{}, false), "rowid");
}

// Stepping row by row with KeyAfter visits the rows exactly in ORDER BY order, both ways, for
// keys with NULLs, duplicates and mixed case.
TEST(KeysetSql, SteppingVisitsTheRowsInIndexOrder) {
    MemoryDb m;
    const SqlDialect& d = m.db.dialect();
    m.db.exec("CREATE TABLE T (A VARCHAR(5), B INTEGER)");
    // Eight rows whose row ids run from 1 to 8 in this order. For the plain ascending order the
    // sequence is 6, 3, 8, 2, 4, 5, 1, 7: first the NULLs in A, then capitals before small
    // letters. Rows 1 and 2 have the same key once case is ignored, so only the row id separates
    // them.
    const QVariantList as{"b", "B", QVariant(), "a", "b", QVariant(), "c", "A"};
    const QVariantList bs{1, 1, 2, QVariant(), 0, QVariant(), 3, 1};
    for (int i = 0; i < as.size(); ++i)
        m.db.exec("INSERT INTO T (A, B) VALUES (?, ?)", {as[i], bs[i]});
    for (const KeyOrder& order : {KeyOrder{{"A", "B"}, false, false}, KeyOrder{{"A", "B"}, true, false},
                                  KeyOrder{{"A", "B"}, false, true}, KeyOrder{{"B"}, true, true}}) {
        for (const bool reverse : {false, true}) {
            // The engine's own sort of the whole table gives the reference; the loop below must
            // find the same ids one at a time.
            QVector<qint64> expected;
            for (const QVariant& v :
                 m.db.column("SELECT rowid FROM T ORDER BY " + KeyOrderBy(d, order, reverse)))
                expected << v.toLongLong();
            QVector<qint64> walked;
            QString where;
            QVariantList binds;
            // The first round has no condition and gets the first row. Each later round asks for
            // the first row after the previous one, until none is left.
            for (;;) {
                const QString sql = "SELECT rowid, A, B FROM T" +
                                    (where.isEmpty() ? QString() : " WHERE " + where) + " ORDER BY " +
                                    KeyOrderBy(d, order, reverse) + " LIMIT 1";
                QSqlQuery q(m.db.sqlDatabase());
                q.prepare(sql);
                for (int i = 0; i < binds.size(); ++i)
                    q.bindValue(i, binds[i]);
                ASSERT_TRUE(q.exec()) << sql.toStdString();
                if (!q.next()) break;
                const qint64 id = q.value(0).toLongLong();
                walked << id;
                // Stops the walk if a step fails to move past its row, which would otherwise loop
                // without end.
                ASSERT_LE(walked.size(), expected.size());
                // The key follows the order's own fields, not the table's columns; the query
                // selects rowid, A and B, so A is value 1 and B is value 2.
                QVariantList key;
                for (const QString& f : order.fields)
                    key << q.value(f == "A" ? 1 : 2);
                // The row itself is excluded. In the caseless order, stepping from row 1 (b, 1)
                // reaches row 2 (B, 1) through the last branch alone: the keys are equal and 2 is
                // greater than 1.
                const SqlCondition next = KeyAfter(d, order, key, id, false, reverse);
                where = next.sql;
                binds = next.binds;
            }
            EXPECT_EQ(walked, expected)
                << order.fields.join(",").toStdString() << " desc " << order.descending << " caseless "
                << order.caseless << " reverse " << reverse;
        }
    }
}
