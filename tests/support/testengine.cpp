/*
 * Lets the same tests run on SQLite or on a PostgreSQL test server, chosen by an environment
 * variable. UseTestEngine() turns command-line options into such variables and, for the server,
 * installs a hook that gives a new blank folder its own database and writes the settings that
 * point to it. These databases are copies of a template built once per schema. Their names are
 * collected as they are made, and DropTestDatabases() removes them at the end. RefuseRows() and
 * DropRefusal() hide how the two engines differ in their triggers.
 */
#include "testengine.h"

#include "core/config/inifile.h"
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/ddl.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/serverdialect.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <stdexcept>

namespace qvtest {
namespace {

QStringList& madeDatabases() {
    static QStringList names;
    return names;
}

// Looks up one "key=value" line in the server's state file. A missing key yields an empty string,
// which TestServer() would turn into port 0; a missing file throws.
QString stateValue(const QString& key) {
    const QString state = qEnvironmentVariable("QUORVIN_PG_STATE");
    QFile f(QDir(state).filePath(QStringLiteral("server")));
    if (state.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw std::runtime_error("QUORVIN_PG_STATE names no running test server (scripts/pgtest.sh start)");
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1).trimmed();
    return {};
}

// The template's name carries a digest of the definitions, so a changed schema gets its own.
QString templateName() {
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const qv::TableDef& t : qv::DatabaseSchema())
        h.addData(qv::CreateTableStatements(qv::PostgresSqlDialect(), t).join(QLatin1Char('\n')).toUtf8());
    // Twelve hex digits keep the name at 24 characters, or 33 with "_building", well within
    // PostgreSQL's limit of 63 bytes.
    return QStringLiteral("qv_template_") + QString::fromLatin1(h.result().toHex().left(12));
}

void ensureTemplate(qv::TDatabase& admin) {
    const QString name = templateName();
    // Test processes may get here together. The lock lets one build while the others wait and then
    // find the template there. It belongs to this session, so the same connection must release it,
    // also when building fails.
    admin.execDirect(QStringLiteral("SELECT pg_advisory_lock(4226)"));
    try {
        if (admin.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {name}).toInt() == 0) {
            // The template is built under another name and renamed when complete, so a database
            // with the final name is never half-made. What an interrupted build left behind is
            // dropped first.
            const QString building = name + QStringLiteral("_building");
            admin.execDirect(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(building));
            admin.execDirect(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'")
                                 .arg(building));
            {
                qv::TDatabase db(QStringLiteral("Template"));
                ConnectServer(db, TestServer(building));
                qv::CreateMissingTables(db);
                // PostgreSQL refuses to rename a database that still has sessions, so this
                // connection must end before the ALTER below.
                db.disconnect();
            }
            admin.execDirect(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
        }
    } catch (...) {
        admin.execDirect(QStringLiteral("SELECT pg_advisory_unlock(4226)"));
        throw;
    }
    admin.execDirect(QStringLiteral("SELECT pg_advisory_unlock(4226)"));
}

bool namesServer(const QString& folder) {
    qv::ServerSettings s;
    QString why;
    // Settings that cannot be read count as naming a server too, so the hook leaves such a folder
    // as it is.
    return !qv::ReadServerSettings(folder, &s, &why) || s.isServer();
}

} // namespace

bool ServerEngine() {
    return qEnvironmentVariable("QUORVIN_TEST_ENGINE").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

qv::ServerSettings TestServer(const QString& database) {
    qv::ServerSettings s;
    s.server = true;
    s.host = stateValue(QStringLiteral("host"));
    s.port = stateValue(QStringLiteral("port")).toInt();
    s.user = stateValue(QStringLiteral("user"));
    s.passwordFile = stateValue(QStringLiteral("passfile"));
    s.database = database;
    return s;
}

QString NewTestDatabase() {
    // The process id and the counter keep names apart between parallel processes and within one:
    // the third database of process 812 is qvt_812_3.
    static int counter = 0;
    qv::TDatabase admin(QStringLiteral("Admin"));
    ConnectServer(admin, TestServer());
    ensureTemplate(admin);
    const QString name = QStringLiteral("qvt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    admin.execDirect(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, templateName()));
    // Noted only once CREATE has succeeded, so the list holds just databases that were really
    // made.
    madeDatabases() << name;
    return name;
}

// Skips the schema template: the database comes from template0 and has none of the program's
// tables.
QString NewEmptyTestDatabase() {
    static int counter = 0;
    qv::TDatabase admin(QStringLiteral("Admin"));
    ConnectServer(admin, TestServer());
    const QString name = QStringLiteral("qve_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    admin.execDirect(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'").arg(name));
    madeDatabases() << name;
    return name;
}

void UseTestEngine(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        // section() from field 1 returns everything after the first "=", so a path that contains
        // "=" stays whole.
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--quorvin-test-engine=")))
            qputenv("QUORVIN_TEST_ENGINE", arg.section(QLatin1Char('='), 1).toLocal8Bit());
        else if (arg.startsWith(QLatin1String("--quorvin-pg-state=")))
            qputenv("QUORVIN_PG_STATE", arg.section(QLatin1Char('='), 1).toLocal8Bit());
        else if (arg.startsWith(QLatin1String("--gtest_list_tests")))
            listing = true;
    }
    if (!ServerEngine() || listing) return;
    TestServer(); // fails now when there is no server
    qv::BlankDataFolderHook() = [](const QString& folder) {
        // A folder that already has a database of either kind is left alone, so making it blank
        // twice creates no second one.
        if (namesServer(folder) || QFile::exists(qv::DatabaseFileIn(folder))) return;
        // The database is made before the settings are written; if that throws, the folder does
        // not point to a database that isn't there.
        const qv::ServerSettings s = TestServer(NewTestDatabase());
        qv::IniFile ini(qv::DataSettingsFileIn(folder));
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Engine"), QStringLiteral("PostgreSQL"));
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Host"), s.host);
        ini.writeInteger(QStringLiteral("Database"), QStringLiteral("Port"), s.port);
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Database"), s.database);
        ini.writeString(QStringLiteral("Database"), QStringLiteral("User"), s.user);
        ini.writeString(QStringLiteral("Database"), QStringLiteral("PasswordFile"), s.passwordFile);
    };
}

// Makes the engine reject rows of a table with the given message. Both timing, such as "BEFORE
// INSERT", and when go into the SQL unquoted, and when must be a condition that the engine in use
// accepts on NEW or OLD.
void RefuseRows(qv::TDatabase& db, const QString& name, const QString& timing, const QString& table,
                const QString& when, const QString& message) {
    using D = qv::SqlDialect;
    if (!FormsOf(db.dialect()).isServer()) {
        db.exec(QStringLiteral("CREATE TRIGGER %1 %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, %5); END")
                    .arg(D::quote(name), timing, D::quote(table), when, D::literal(message)));
        return;
    }
    const QString function = name + QStringLiteral("_refuses");
    // PostgreSQL needs a function behind the trigger. For a DELETE it returns OLD, since NEW is
    // null there and a BEFORE trigger that returns null would silently skip the row.
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF %2 THEN "
                           "RAISE EXCEPTION %3; END IF; RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END; "
                           "END $$")
                .arg(D::quote(function), when, D::literal(message)));
    db.exec(QStringLiteral("CREATE TRIGGER %1 %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %4()")
                .arg(D::quote(name), timing, D::quote(table), D::quote(function)));
}

// PostgreSQL trigger names belong to their table, so DROP needs it; SQLite's do not. The function
// stays behind, and CREATE OR REPLACE above allows the name to be used again.
void DropRefusal(qv::TDatabase& db, const QString& name, const QString& table) {
    using D = qv::SqlDialect;
    if (FormsOf(db.dialect()).isServer())
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(D::quote(name), D::quote(table)));
    else
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(D::quote(name)));
}

void DropTestDatabases() {
    if (madeDatabases().isEmpty()) return;
    try {
        qv::TDatabase admin(QStringLiteral("Admin"));
        ConnectServer(admin, TestServer());
        // FORCE ends sessions that are still connected, which would otherwise make the DROP fail.
        for (const QString& name : std::as_const(madeDatabases()))
            admin.execDirect(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    } catch (const qv::EngineError&) {
        // The server is thrown away with its folder anyway.
    }
    madeDatabases().clear();
}

} // namespace qvtest
