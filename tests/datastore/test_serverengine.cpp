// A data folder whose settings name a database server: the settings, the server's URL form, and
// rules that must hold alike on both engines (run under both: see tests/CMakeLists.txt).
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/dbserver.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/serverdialect.h"
#include "core/reports/reportdata.h"
#include "core/reports/reportengine.h"
#include "dsfixture.h"
#include "testengine.h"

#include <QFile>
#include <QTextStream>

using namespace qv;
using qvtest::DataFolderTest;

namespace {

// Replaces the whole settings file. The file is closed when the function returns, so its content
// is on disk before the test reads it. A failed open leaves just this function, not the test that
// called it.
void writeSettings(const QString& folder, const QString& section) {
    QFile f(DataSettingsFileIn(folder));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(section.toUtf8());
}

// Runs a step and hands back the engine error it threw. Code 0 with no message means nothing was
// thrown, so a statement that wrongly succeeds fails the comparison with the expected code.
// Exceptions of other types pass through to the test.
EngineError errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e;
    }
    return EngineError(0, {});
}

} // namespace

TEST(ServerUrl, NamesUserHostPortAndDatabaseButNeverAPassword) {
    // The first two rows show both accepted schemes, the default port 5432 and a port given in the
    // address. In the refused rows even an empty password after the colon counts as one, and a
    // port of 99999, an option after a question mark and a semicolon in the user name are turned
    // down.
    struct Case {
        const char* url;
        bool ok;
        const char* user;
        const char* host;
        int port;
        const char* database;
    } cases[] = {
        {"postgresql://office@db.school.lan/quorvin", true, "office", "db.school.lan", 5432, "quorvin"},
        {"postgres://office@127.0.0.1:6543/q2", true, "office", "127.0.0.1", 6543, "q2"},
        {"postgresql://office:secret@db/quorvin", false, "", "", 0, ""},
        {"postgresql://office:@db/quorvin", false, "", "", 0, ""},
        {"postgresql://db/quorvin", false, "", "", 0, ""},           // no user
        {"postgresql://office@db/", false, "", "", 0, ""},           // no database
        {"postgresql://office@db:99999/quorvin", false, "", "", 0, ""},
        {"postgresql://office@db/quorvin?sslmode=disable", false, "", "", 0, ""},
        {"mysql://office@db/quorvin", false, "", "", 0, ""},
        {"", false, "", "", 0, ""},
        {"postgresql://off;ice@db/quorvin", false, "", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ServerSettings s;
        QString why;
        // A wrong verdict ends the test, because the checks below make sense just for an accepted
        // address.
        ASSERT_EQ(ParseServerUrl(QString::fromUtf8(c.url), &s, &why), c.ok) << why.toStdString();
        if (!c.ok) {
            // A refusal has to come with a reason.
            EXPECT_FALSE(why.isEmpty());
            continue;
        }
        EXPECT_EQ(s.user, c.user);
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.database, c.database);
    }
    ServerSettings s;
    QString why;
    ParseServerUrl("postgresql://office:secret@db/quorvin", &s, &why);
    // The reason may be shown or logged, so it must not repeat the password it complains about.
    EXPECT_FALSE(why.contains("secret"));
}

TEST(ServerSettings, UnusableSettingsAreToldAndNoFileIsMadeInstead) {
    // The sections fail in turn for an unknown engine, a missing host, a missing database name, a
    // port out of range and a server that does not answer. The second one is written in lower case
    // and is still complained about for its Host, which shows that the section, the key and the
    // engine name were recognised.
    struct Case {
        const char* section;
        const char* reason;
    } cases[] = {
        {"[Database]\nEngine=Oracle\n", "not known"},
        {"[database]\nengine=postgresql\nDatabase=q\nUser=u\n", "Host"},
        {"[Database]\nEngine=PostgreSQL\nHost=127.0.0.1\nUser=u\n", "Database"},
        {"[Database]\nEngine=PostgreSQL\nHost=127.0.0.1\nPort=99999\nDatabase=q\nUser=u\n", "Port"},
        // Nothing listens on port 1.
        {"[Database]\nEngine=PostgreSQL\nHost=127.0.0.1\nPort=1\nDatabase=q\nUser=u\n", "cannot be used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        qvtest::TempFolder folder;
        writeSettings(folder.path(), QString::fromUtf8(c.section));
        TDatabase db;
        db.setDirectory(folder.path());
        const EngineError e = errorOf([&] { db.connect(true); });
        // The five causes share one code, so the message is what tells them apart.
        EXPECT_EQ(e.code(), EngineCode::NotFound);
        EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
        EXPECT_FALSE(db.connected());
        const DataFolderCheck check = InspectDataFolder(folder.path());
        // The folder must not pass for an empty one, or the program could offer to fill it.
        EXPECT_EQ(check.state, DataFolderCheck::State::Damaged);
        EXPECT_TRUE(check.describe(folder.path()).contains("database server")) << check.describe(folder.path()).toStdString();
        EXPECT_THROW(CreateBlankDataFolder(folder.path()), EngineError);
        // Neither the connection nor the creation may fall back to a local file. It would look
        // like an empty school while the real data sits on the server.
        EXPECT_FALSE(QFile::exists(folder.file("Quorvin.db")));
    }
}

TEST(ServerSettings, SqliteOrNoSectionMeansTheFolderFile) {
    // An empty file, a named SQLite engine, and a server named under a different section, which
    // must be ignored.
    for (const char* section : {"", "[Database]\nEngine=SQLite\n", "[Other]\nEngine=PostgreSQL\n"}) {
        qvtest::TempFolder folder;
        writeSettings(folder.path(), QString::fromUtf8(section));
        ServerSettings s;
        QString why;
        EXPECT_TRUE(ReadServerSettings(folder.path(), &s, &why));
        EXPECT_FALSE(s.isServer());
    }
}

TEST_F(DataFolderTest, RunsOnTheEngineTheTestsAskFor) {
    // Guards the setup itself: without it, a run meant for the server could pass while using the
    // file.
    EXPECT_EQ(FormsOf(dm->DB.dialect()).isServer(), qvtest::ServerEngine());
    EXPECT_EQ(QFile::exists(folder.file("Quorvin.db")), !qvtest::ServerEngine());
    // Data counts as present on a server too, although the folder then has no database file.
    EXPECT_TRUE(HasDataFiles(folder.path()));
}

// The program tells failures apart by these codes on either engine.
TEST_F(DataFolderTest, EngineErrorsCarryTheProgramsCodes) {
    TDatabase& db = dm->DB;
    db.exec("INSERT INTO Terms (TermID, Description) VALUES ('T1', 'first')");
    EXPECT_EQ(errorOf([&] { db.exec("INSERT INTO Terms (TermID, Description) VALUES ('T1', 'again')"); }).code(),
              EngineCode::KeyViolation);
    EXPECT_EQ(errorOf([&] { db.exec("INSERT INTO Terms (TermID, Description) VALUES (NULL, 'x')"); }).code(),
              EngineCode::RequiredField);
    // A missing column and a missing table are told apart: the first is a plain SQL error, the
    // second is NotFound.
    EXPECT_EQ(errorOf([&] { db.exec("SELECT Nothing FROM Terms"); }).code(), EngineCode::SqlError);
    EXPECT_EQ(errorOf([&] { db.exec("SELECT * FROM NoSuchTable"); }).code(), EngineCode::NotFound);
    // Case-sensitive keys: "t1" is another term than "T1".
    db.exec("INSERT INTO Terms (TermID, Description) VALUES ('t1', 'lower')");
    // A failed statement inside a transaction leaves the rest of it as it was.
    {
        // PostgreSQL refuses further statements in a transaction after one has failed, unless it
        // is taken back to a savepoint. SQLite just goes on. Adding T3 after the refused T1 and
        // then committing shows that both behave alike here.
        TransactionGuard tx(db);
        db.exec("INSERT INTO Terms (TermID, Description) VALUES ('T2', 'second')");
        EXPECT_EQ(errorOf([&] { db.exec("INSERT INTO Terms (TermID, Description) VALUES ('T1', 'x')"); }).code(),
                  EngineCode::KeyViolation);
        db.exec("INSERT INTO Terms (TermID, Description) VALUES ('T3', 'third')");
        tx.commit();
    }
    // The four are T1, t1, T2 and T3. The refused inserts must have left nothing.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Terms").toInt(), 4);
    // A write held by another workstation: 11013 after the lock timeout, not a wait forever.
    TDatabase other;
    other.setDirectory(folder.path());
    other.connect();
    // Without a short limit the blocked update below would hold up the test.
    other.setBusyTimeout(200);
    // Stays open to the end of the test, so the changed row remains locked while the other
    // connection tries.
    TransactionGuard held(db);
    db.exec("UPDATE Terms SET Description = 'held' WHERE TermID = 'T1'");
    // Begin, update and commit are all inside, since the engines may notice the lock at different
    // steps.
    const EngineError e = errorOf([&] {
        TransactionGuard tx(other);
        other.exec("UPDATE Terms SET Description = 'mine' WHERE TermID = 'T1'");
        tx.commit();
    });
    EXPECT_EQ(e.code(), EngineCode::Locked) << e.message().toStdString();
    EXPECT_TRUE(e.inUse());
    EXPECT_FALSE(e.message().isEmpty());
}

TEST_F(DataFolderTest, EmptyTextIsStoredAsNullAndNullsSortFirst) {
    TTable& t = dm->tblStudents;
    t.open();
    // The order is mixed and has an empty name second, so neither insertion order nor the numbered
    // keys could give the expected result by chance.
    for (const char* name : {"b", "", "A", "a"}) {
        t.append();
        // The record count grows with the posted rows and so gives each student a different key.
        t.setValue("StudentID", QStringLiteral("S%1").arg(t.recordCount()));
        t.setValue("Name", QString::fromUtf8(name));
        t.post();
    }
    // The empty name must arrive as null, or the two engines could place it differently when
    // sorting.
    EXPECT_EQ(dm->DB.scalar("SELECT count(*) FROM Students WHERE Name IS NULL").toInt(), 1);
    t.setIndexName("Name");
    QStringList order;
    // The null name reads back as empty text, which is why the expected list starts with "".
    for (bool ok = t.first(); ok; ok = t.next())
        order << t.text("Name");
    EXPECT_EQ(order, (QStringList{"", "A", "a", "b"}));
    // Walking backwards has to give the exact reverse, with the null name last.
    QStringList back;
    for (bool ok = t.last(); ok; ok = t.prior())
        back << t.text("Name");
    EXPECT_EQ(back, (QStringList{"b", "a", "A", ""}));
}

// A report's own query (and a typed condition) meets the same columns and sorts empty values
// first whichever engine keeps the school.
TEST_F(DataFolderTest, ReportQueriesReadTheSameRowsInTheSameOrder) {
    TTable& t = dm->tblStudents;
    t.open();
    for (const char* name : {"b", "", "A"}) {
        t.append();
        t.setValue("StudentID", QStringLiteral("S%1").arg(t.recordCount()));
        t.setValue("Name", QString::fromUtf8(name));
        t.post();
    }
    const ReportDataset set =
        ReadReportDataset(dm->DB, QStringLiteral(R"(SELECT "StudentID", Name FROM Students ORDER BY "Name")"),
                          QString::fromLatin1(ReportDataset1));
    ASSERT_EQ(set.rows.size(), 3u);
    // PostgreSQL folds unquoted names to lower case, yet the column must still be found under the
    // spelling the report uses. One name in the query is quoted and the other is not, to cover
    // both.
    EXPECT_EQ(set.column(QStringLiteral("StudentID")), 0);
    QStringList names;
    for (const QVariantList& row : set.rows)
        names << row.at(1).toString();
    EXPECT_EQ(names, (QStringList{"", "A", "b"}));
    // The condition is passed separately from the statement, as one typed by a user would be, and
    // the check must have no complaint about the two together.
    EXPECT_EQ(CheckReportStatement(dm->DB, QStringLiteral(R"(select * from Students ORDER BY "Name")"),
                                   QStringLiteral(R"("StudentID" = 'S1')")),
              QString());
}

TEST(ServerStatements, QuotedNamesFoldToLowerCaseAndNullsSortLow) {
    // Works on statement text alone, so it needs no server and runs on either engine.
    const DialectForms& server = FormsOf(PostgresSqlDialect());
    // PostgreSQL sorts nulls as the highest values and SQLite as the lowest, so an ascending term
    // gets NULLS FIRST and a descending one NULLS LAST. Commas inside brackets or text do not end
    // a term, a subquery's own ORDER BY is handled as well, and a NULLS clause already there is
    // kept. Text in single quotes keeps its double quotes, its capitals and its words, even "ORDER
    // BY".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT \"Class\" FROM \"Classes\" WHERE Room = 'Ab\"C'", "SELECT \"class\" FROM \"classes\" WHERE Room = 'Ab\"C'"},
        {"SELECT a FROM t ORDER BY a, b DESC LIMIT 1", "SELECT a FROM t ORDER BY a NULLS FIRST, b DESC NULLS LAST LIMIT 1"},
        {"SELECT (SELECT min(x) FROM u ORDER BY y) FROM t ORDER BY lower(a, b), 'x,y'",
         "SELECT (SELECT min(x) FROM u ORDER BY y NULLS FIRST) FROM t ORDER BY lower(a, b) NULLS FIRST, 'x,y' NULLS FIRST"},
        {"SELECT a FROM t ORDER BY a NULLS LAST", "SELECT a FROM t ORDER BY a NULLS LAST"},
        {"SELECT 'ORDER BY a' FROM t", "SELECT 'ORDER BY a' FROM t"},
        {"SELECT a FROM t order by\n a asc\n", "SELECT a FROM t order by\n a asc NULLS FIRST\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server.statementText(c.in).toStdString(), c.out);
    // For SQLite the statement must come back unchanged, as it already sorts nulls low.
    EXPECT_EQ(FormsOf(SqlDialect::sqlite()).statementText("SELECT \"A\" FROM t ORDER BY b"), "SELECT \"A\" FROM t ORDER BY b");
}
