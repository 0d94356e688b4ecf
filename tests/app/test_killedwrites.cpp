// Every long write of the headless commands, killed (SIGKILL) at random moments: afterwards the
// database passes the integrity check and holds either the data from before the command or the
// data of a finished run, never a part of it.
#include "core/datastore/database.h"
#include "core/datastore/ddl.h"
#include "core/datastore/schema.h"
#include "core/datastore/schemahistory.h"
#include "core/datastore/sqldialect.h"
#include "tempfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each table's rows as sorted text, so that two states compare independently of row order.
using Dump = QMap<QString, QStringList>;

struct State {
    bool database = false; // a Quorvin.db exists
    QString integrity;
    Dump rows;
    Dump layouts; // per table: its own and its indexes' statements, sorted
};

// Opens the database for writing, as the program does, so a journal left by the killed writer is
// rolled back first; then checks and reads it.
State stateOf(const QString& folder) {
    State s;
    const QString file = folder + "Quorvin.db";
    if (!QFile::exists(file)) return s;
    s.database = true;
    static int n = 0;
    const QString name = QStringLiteral("killstate%1").arg(++n);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            s.integrity = db.lastError().text();
        } else {
            QSqlQuery q(db);
            s.integrity =
                q.exec("PRAGMA integrity_check") && q.next() ? q.value(0).toString() : q.lastError().text();
            QStringList tables;
            q.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
            while (q.next())
                tables << q.value(0).toString();
            // The run's own login stamps (LastIn when it opens, LastOut when it ends) carry the
            // moment of the run; they are not the command's data.
            tables.removeAll(QStringLiteral("Users"));
            for (const QString& t : tables) {
                QStringList& rows = s.rows[t];
                q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(t));
                while (q.next()) {
                    QStringList values;
                    for (int c = 0; c < q.record().count(); ++c)
                        values << (q.isNull(c) ? QStringLiteral("<null>") : q.value(c).toString());
                    rows << values.join(QChar(0x1f));
                }
                rows.sort();
            }
            q.exec("SELECT tbl_name, type, name, sql FROM sqlite_master WHERE tbl_name NOT LIKE 'sqlite_%'");
            while (q.next())
                s.layouts[q.value(0).toString()]
                    << QStringList{q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(
                           QChar(0x1f));
            for (QStringList& l : s.layouts)
                l.sort();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return s;
}

// The tables whose contents differ between two dumps.
QStringList changedTables(const Dump& a, const Dump& b) {
    QStringList names = a.keys() + b.keys();
    names.removeDuplicates();
    QStringList changed;
    for (const QString& t : names)
        if (a.value(t) != b.value(t)) changed << t;
    return changed;
}

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& f : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (f.isDir())
            copyFolder(f.filePath() + '/', to + f.fileName() + '/');
        else
            ASSERT_TRUE(QFile::copy(f.filePath(), to + f.fileName())) << f.filePath().toStdString();
    }
}

int runQuorvin(const QStringList& args, QString* err = nullptr) {
    QProcess p;
    p.start(QStringLiteral(QUORVIN_EXE), args);
    if (!p.waitForFinished(120000)) p.kill();
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A small demo school made once for every case, copied afresh for each run.
class KilledWrites : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        school = new qvtest::TempFolder;
        QString err;
        ASSERT_EQ(
            runQuorvin({"demo", "--size", "small", "--seed", "3", "--data-folder", school->file("school")},
                       &err),
            0)
            << err.toStdString();
    }
    static void TearDownTestSuite() {
        delete school;
        school = nullptr;
    }
    static QString schoolFolder() { return school->file("school/"); }

    // `args` with DIR standing for the data folder of the run. `prepare` fills a fresh folder
    // (default: a copy of the demo school). `acceptable` says whether a state after a kill is
    // sound given the states before and after a full run (default: exactly one of the two).
    struct Case {
        QStringList args;
        std::function<void(const QString& folder)> prepare;
        std::function<bool(const State& before, const State& after, const State& now)> acceptable;
    };

    void killRepeatedly(const Case& c, int kills = 4) {
        qvtest::TempFolder work;
        int round = 0;
        const auto fresh = [&] {
            const QString folder = work.file(QStringLiteral("run%1/").arg(++round));
            if (c.prepare)
                c.prepare(folder);
            else
                copyFolder(schoolFolder(), folder);
            return folder;
        };
        const auto argsFor = [&](const QString& folder) {
            QStringList args = c.args;
            args.replaceInStrings(QStringLiteral("DIR"), folder);
            return args;
        };

        const QString first = fresh();
        const State before = stateOf(first);
        QElapsedTimer timer;
        timer.start();
        QString err;
        ASSERT_EQ(runQuorvin(argsFor(first), &err), 0) << err.toStdString();
        const qint64 fullRun = timer.elapsed();
        const State after = stateOf(first);
        ASSERT_EQ(after.integrity, "ok");
        ASSERT_NE(changedTables(before.rows, after.rows), QStringList()) << "the command changed nothing";

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int sawBefore = 0, sawAfter = 0, sawOther = 0;
        for (int k = 0; k < kills; ++k) {
            const QString folder = fresh();
            // Spread over the whole run, the start-up included, and a little past its usual end.
            const qint64 wait = random.bounded(qint64(fullRun / 20), fullRun * 11 / 10 + 2);
            QProcess p;
            p.start(QStringLiteral(QUORVIN_EXE), argsFor(folder));
            ASSERT_TRUE(p.waitForStarted());
            QThread::msleep(wait);
            p.kill();
            p.waitForFinished();

            const State now = stateOf(folder);
            SCOPED_TRACE(QStringLiteral("seed %1, kill %2 after %3 of %4 ms")
                             .arg(seed)
                             .arg(k)
                             .arg(wait)
                             .arg(fullRun)
                             .toStdString());
            if (!now.database) {
                EXPECT_FALSE(before.database) << "the database is gone";
                ++sawBefore;
                continue;
            }
            EXPECT_EQ(now.integrity, "ok");
            if (c.acceptable) {
                EXPECT_TRUE(c.acceptable(before, after, now))
                    << "tables changed from before: "
                    << changedTables(before.rows, now.rows).join(", ").toStdString();
                (now.rows == before.rows ? sawBefore : now.rows == after.rows ? sawAfter : sawOther)++;
            } else if (now.rows == before.rows) {
                ++sawBefore;
            } else {
                EXPECT_TRUE(now.rows == after.rows)
                    << "tables neither as before nor as after: "
                    << changedTables(after.rows, now.rows).join(", ").toStdString();
                ++sawAfter;
            }
        }
        std::printf("%s: full run %lld ms; killed runs left %d as before, %d as after, %d in between\n",
                    qPrintable(c.args.first()), fullRun, sawBefore, sawAfter, sawOther);
    }

    static qvtest::TempFolder* school;
};

qvtest::TempFolder* KilledWrites::school = nullptr;

// Whole students: every row now was there before or after, every row both had is still there,
// and each student's enrollment is the one from before or the one from after (StudentID first).
bool wholeStudents(const State& before, const State& after, const State& now) {
    for (const QString& t : now.rows.keys()) {
        const QStringList& b = before.rows.value(t);
        const QStringList& a = after.rows.value(t);
        const QStringList& n = now.rows.value(t);
        for (const QString& row : n)
            if (!b.contains(row) && !a.contains(row)) return false;
        for (const QString& row : b)
            if (a.contains(row) && !n.contains(row)) return false;
    }
    const auto byStudent = [](const State& s) {
        QMap<QString, QStringList> m;
        for (const QString& row : s.rows.value("StudentClasses"))
            m[row.section(QChar(0x1f), 0, 0)] << row;
        return m;
    };
    const auto b = byStudent(before), a = byStudent(after), n = byStudent(now);
    QStringList students = b.keys() + a.keys() + n.keys();
    students.removeDuplicates();
    for (const QString& s : students)
        if (n.value(s) != b.value(s) && n.value(s) != a.value(s)) return false;
    return true;
}

// The demo school with every table the schema history knows older versions of put back to its
// oldest one (Users stays: logins), each filled with `rows` made-up rows.
void putTablesAtOldestVersions(const QString& folder, int rows) {
    qv::TDatabase db(QStringLiteral("KillUpgrade"));
    db.setDirectory(folder);
    db.connect();
    qv::TransactionGuard tx(db);
    for (const qv::TableHistory& h : qv::SchemaHistory()) {
        const QList<qv::SchemaVersion> versions = qv::KnownVersions(h.table);
        if (h.table == QLatin1String("Users") || versions.size() < 2) continue;
        const qv::TableDef old = qv::DefinitionAtVersion(h.table, versions[0].major, versions[0].minor);
        qv::DropTable(db, h.table);
        qv::CreateTable(db, old);
        QStringList columns, marks;
        for (const qv::FieldDef& f : old.fields) {
            if (f.type == qv::FieldType::AutoInc) continue;
            columns << qv::SqlDialect::quote(f.name);
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(qv::SqlDialect::quote(h.table), columns.join(u','), marks.join(u','));
        for (int i = 0; i < rows; ++i) {
            QVariantList values;
            for (const qv::FieldDef& f : old.fields) {
                if (f.type == qv::FieldType::AutoInc) continue;
                values << (f.isText() ? QVariant(QStringLiteral("K%1").arg(i))
                                      : QVariant(f.type == qv::FieldType::Boolean ? i % 2 : i));
            }
            db.exec(insert, values);
        }
    }
    tx.commit();
    db.disconnect();
}

// Each table is raised in a transaction of its own: its layout, its version and its rows are all
// from before or all from after. A conversion fills another table (a student's classes become
// enrollments, an instructor's hours availability) in the converted table's transaction: that
// table's rows are each from before or after, and all of after's once the converted table is.
bool wholeTables(const State& before, const State& after, const State& now) {
    const QString versions = qv::VersionTableName();
    const auto versionOf = [&](const State& s, const QString& table) {
        for (const QString& row : s.rows.value(versions))
            if (row.section(QChar(0x1f), 0, 0).compare(table, Qt::CaseInsensitive) == 0) return row;
        return QString();
    };
    const QMap<QString, QString> filledBy{{QStringLiteral("StudentClasses"), QStringLiteral("Students")},
                                          {QStringLiteral("Availability"), QStringLiteral("Instructors")}};
    QStringList tables = before.layouts.keys() + after.layouts.keys() + now.layouts.keys();
    tables.removeDuplicates();
    for (const QString& t : tables) {
        if (t == versions || t == QLatin1String("Users")) continue;
        const QString version = versionOf(now, t);
        const bool raised = version == versionOf(after, t);
        if (!raised && version != versionOf(before, t)) return false;
        const State& side = raised ? after : before;
        if (now.layouts.value(t) != side.layouts.value(t)) return false;
        const QStringList& rows = now.rows.value(t);
        if (!filledBy.contains(t)) {
            if (rows != side.rows.value(t)) return false;
            continue;
        }
        for (const QString& row : rows)
            if (!before.rows.value(t).contains(row) && !after.rows.value(t).contains(row)) return false;
        const QString source = filledBy.value(t);
        if (raised && versionOf(now, source) == versionOf(after, source) && rows != after.rows.value(t)) return false;
    }
    // No version rows of tables that are not there.
    for (const QString& row : now.rows.value(versions))
        if (!before.rows.value(versions).contains(row) && !after.rows.value(versions).contains(row)) return false;
    return true;
}

} // namespace

TEST_F(KilledWrites, DemoSchool) {
    killRepeatedly({{"demo", "--size", "small", "--seed", "3", "--data-folder", "DIR"},
                    [](const QString& folder) { QDir().mkpath(folder); },
                    {}});
}

TEST_F(KilledWrites, RequirementsScheduling) {
    // The demo school's requirements need a few more classrooms than it has.
    const auto prepare = [](const QString& folder) {
        copyFolder(schoolFolder(), folder);
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "rooms");
        db.setDatabaseName(folder + "Quorvin.db");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(
                q.exec(QStringLiteral("INSERT INTO Rooms VALUES ('X%1', 'Annex', 'Classroom', 40)").arg(i)));
        q.finish();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("rooms");
    };
    killRepeatedly({{"auto-schedule", "--data-folder", "DIR", "--yes"}, prepare, {}});
}

TEST_F(KilledWrites, RoomAssignment) {
    killRepeatedly({{"assign", "--data-folder", "DIR", "rooms", "--yes"}, {}, {}});
}

TEST_F(KilledWrites, InstructorAssignment) {
    killRepeatedly(
        {{"assign", "--data-folder", "DIR", "instructors", "--yes", "--max-steps", "20000"}, {}, {}});
}

// Bulk scheduling commits students in batches: a kill keeps the batches before it, whole.
TEST_F(KilledWrites, BulkScheduling) {
    killRepeatedly({{"bulk-schedule", "--data-folder", "DIR", "--file", "DIRReports/wishes.csv", "--yes"},
                    {},
                    wholeStudents});
}

TEST_F(KilledWrites, CsvImport) {
    const auto prepare = [](const QString& folder) {
        copyFolder(schoolFolder(), folder);
        QFile f(folder + "new.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("StudentID,Name,Phone\n");
        for (int i = 0; i < 2500; ++i)
            f.write(QStringLiteral("K%1,\"Killtest, Student %1\",555-%2\n")
                        .arg(i)
                        .arg(i % 10000, 4, 10, QChar('0'))
                        .toUtf8());
    };
    killRepeatedly(
        {{"import-csv", "--data-folder", "DIR", "--table", "Students", "--file", "DIRnew.csv"}, prepare, {}});
}

TEST_F(KilledWrites, Restore) {
    // The archive holds another school than the one it replaces.
    qvtest::TempFolder other;
    QString err;
    ASSERT_EQ(
        runQuorvin({"demo", "--size", "small", "--seed", "8", "--data-folder", other.file("school")}, &err),
        0)
        << err.toStdString();
    const QString archive = other.file("other.zip");
    ASSERT_EQ(runQuorvin({"backup", "--data-folder", other.file("school"), "--out", archive}, &err), 0)
        << err.toStdString();
    killRepeatedly({{"restore", "--data-folder", "DIR", "--from", archive, "--yes"}, {}, {}});
}

// Every table of an older data folder raised, one transaction per table.
TEST_F(KilledWrites, SchemaUpgrade) {
    qvtest::TempFolder old;
    const QString folder = old.file("school/");
    copyFolder(schoolFolder(), folder);
    putTablesAtOldestVersions(folder, 4000);
    killRepeatedly({{"upgrade", "--data-folder", "DIR", "--yes"},
                    [&](const QString& run) { copyFolder(folder, run); },
                    wholeTables},
                   6);
}
