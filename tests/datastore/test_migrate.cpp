// Moving a school between its own database file and a database server (quorvin migrate).
#include "core/config/inifile.h"
#include "core/datastore/database.h"
#include "core/datastore/dbserver.h"
#include "core/demo/demoschool.h"
#include "core/session/exportcsvcommand.h"
#include "core/session/migratecommand.h"
#include "tempfolder.h"
#include "testengine.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace qv;

namespace {

struct Outcome {
    int code;
    QString out, err;
};

Outcome migrate(const QStringList& args) {
    Outcome r;
    QTextStream out(&r.out), err(&r.err);
    r.code = RunMigrateCommand(args, out, err);
    return r;
}

QString exportCsv(const QString& folder, const QString& option, const QString& key, const QString& file) {
    QString e;
    QTextStream err(&e);
    QFile::remove(file);
    if (RunExportCsvCommand({"--data-folder", folder, "--out", file, option, key}, err) != 0) return "failed: " + e;
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

} // namespace

TEST(Migrate, BadArgumentsAreRefusedWithCode2) {
    qvtest::TempFolder dir;
    const QStringList urls{"postgresql://office:secret@127.0.0.1/q", "postgresql://127.0.0.1/q", "mysql://a@b/c", ""};
    for (const QString& url : urls) {
        const Outcome r = migrate({"--data-folder", dir.path(), "--to", url});
        EXPECT_EQ(r.code, 2) << url.toStdString();
        EXPECT_FALSE(r.err.contains("secret"));
        EXPECT_EQ(r.err.count('\n'), 1);
    }
    EXPECT_EQ(migrate({"--data-folder", dir.path()}).code, 2);
    EXPECT_EQ(migrate({"--to", "sqlite"}).code, 2);
    // Not a data folder: nothing to move.
    EXPECT_EQ(migrate({"--data-folder", dir.path(), "--to", "sqlite"}).code, 1);
}

TEST(Migrate, ADemoSchoolGivesTheSameTimetablesOnBothEngines) {
    if (!qvtest::ServerEngine()) GTEST_SKIP() << "needs the test server (the pg. run)";
    qvtest::TempFolder dir;
    const QString folder = dir.file("school");
    GenerateDemoSchool(folder, DemoSize::Small);
    QString student, room;
    {
        TDatabase db;
        db.setDirectory(folder);
        db.connect();
        student = db.scalar("SELECT min(StudentID) FROM StudentClasses").toString();
        room = db.scalar("SELECT min(Room) FROM Classes WHERE Class IN (SELECT Class FROM StudentClasses WHERE "
                         "StudentID = ?)",
                         {student})
                   .toString();
    }
    ASSERT_FALSE(student.isEmpty());
    ASSERT_FALSE(room.isEmpty());
    const QString studentCsv = exportCsv(folder, "--student", student, dir.file("s.csv"));
    const QString roomCsv = exportCsv(folder, "--room", room, dir.file("r.csv"));
    ASSERT_TRUE(studentCsv.contains(",\"")) << studentCsv.toStdString();
    ASSERT_FALSE(roomCsv.startsWith("failed")) << roomCsv.toStdString();

    // --to sqlite on a folder that has its file already: nothing to do.
    EXPECT_EQ(migrate({"--data-folder", folder, "--to", "sqlite"}).code, 1);

    const ServerSettings server = qvtest::TestServer(qvtest::NewEmptyTestDatabase());
    const Outcome moved = migrate({"--data-folder", folder, "--to", server.url(), "--password-file", server.passwordFile});
    ASSERT_EQ(moved.code, 0) << moved.err.toStdString();
    EXPECT_TRUE(moved.out.contains("moved ")) << moved.out.toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/Quorvin.db"));
    EXPECT_TRUE(QFile::exists(folder + "/Quorvin.db.moved"));
    {
        ServerSettings now;
        QString why;
        ASSERT_TRUE(ReadServerSettings(folder, &now, &why));
        EXPECT_TRUE(now.isServer());
        EXPECT_EQ(now.database, server.database);
    }
    EXPECT_EQ(exportCsv(folder, "--student", student, dir.file("s2.csv")), studentCsv);
    EXPECT_EQ(exportCsv(folder, "--room", room, dir.file("r2.csv")), roomCsv);

    // The server database holds a school now: a second move into it is refused.
    qvtest::TempFolder other;
    GenerateDemoSchool(other.file("second"), DemoSize::Small, 2);
    const Outcome refused =
        migrate({"--data-folder", other.file("second"), "--to", server.url(), "--password-file", server.passwordFile});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains("not empty")) << refused.err.toStdString();
    EXPECT_TRUE(QFile::exists(other.file("second/Quorvin.db")));

    // And back to a file.
    const Outcome back = migrate({"--data-folder", folder, "--to", "sqlite"});
    ASSERT_EQ(back.code, 0) << back.err.toStdString();
    EXPECT_TRUE(QFile::exists(folder + "/Quorvin.db"));
    EXPECT_EQ(exportCsv(folder, "--student", student, dir.file("s3.csv")), studentCsv);
    EXPECT_EQ(exportCsv(folder, "--room", room, dir.file("r3.csv")), roomCsv);
}
