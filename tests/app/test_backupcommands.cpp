/*
 * Runs the built program's backup and restore commands as child processes and judges them by exit
 * code, output and the database left behind. fill() makes data folders with a known number of
 * Buildings rows, and state() reads that number back together with an integrity check, so the
 * count tells which data a folder holds. Where nothing may change, the tests compare the raw bytes
 * of Quorvin.db instead. The last test kills restores at random moments and accepts either the old
 * data or the new.
 */
#include "core/datastore/backup.h"
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "tempfolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

using namespace qv;

namespace {

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// A crashed run gives -1, which matches none of the exit codes the tests expect.
Outcome quorvin(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUORVIN_EXE), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QByteArray readAll(const QString& file) {
    QFile f(file);
    // The marker text keeps a database that has vanished from comparing equal to the bytes read
    // earlier.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Buildings named prefix0.. with a long description, so that the database has some size.
void fill(const QString& folder, const QString& prefix, int rows) {
    CreateBlankDataFolder(folder);
    TDatabase db(QStringLiteral("fill"));
    db.setDirectory(folder);
    db.connect();
    // One transaction for the delete and all inserts: SQLite would otherwise commit each row by
    // itself, which is slow for 30000 rows. Deleting first makes the final count exactly `rows`.
    TransactionGuard tx(db);
    db.exec(QStringLiteral("DELETE FROM Buildings"));
    for (int i = 0; i < rows; ++i)
        db.exec(QStringLiteral("INSERT INTO Buildings (Building, Description) VALUES (?, ?)"),
                {prefix + QString::number(i), QString(200, QLatin1Char('x'))});
    tx.commit();
}

// Integrity check result and the row count of Buildings (opening rolls back an interrupted swap).
std::pair<QString, int> state(const QString& folder) {
    TDatabase db(QStringLiteral("state"));
    db.setDirectory(folder);
    db.connect();
    return {db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
            db.scalar(QStringLiteral("SELECT count(*) FROM Buildings")).toInt()};
}

} // namespace

TEST(BackupCommands, HelpListsThem) {
    const Outcome r = quorvin({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("quorvin backup --data-folder DIR")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("quorvin restore --data-folder DIR --from ARCHIVE [--yes]"));
}

TEST(BackupCommands, ExitCodesAndYes) {
    qvtest::TempFolder data, out, notData;
    fill(data.path(), "A", 3);
    const QString dir = data.path();
    const QString archive = out.file("a.zip");

    // Code 2 stands for a wrong command line, 1 for a well-formed command that can't be carried
    // out. The archive is not written yet at this point, so "--yes=1" ending in 2 also shows that
    // options are checked before the archive is looked for.
    const struct {
        QStringList args;
        int code;
        const char* message;
    } refusals[] = {
        {{"backup"}, 2, "--data-folder is required"},
        {{"backup", "--data-folder", dir, "--colour", "red"}, 2, "unknown option --colour"},
        {{"backup", "--data-folder", dir, "--out", archive, "--to", out.path()},
         2,
         "cannot be used together"},
        {{"backup", "--data-folder", dir, "--out"}, 2, "--out needs a value"},
        {{"backup", "--data-folder", notData.path()}, 1, "is not a data folder"},
        {{"backup", "--data-folder", dir, "--out", data.file("Quorvin.db")}, 1, "file of the data folder"},
        {{"restore", "--data-folder", dir}, 2, "--from is required"},
        {{"restore", "--data-folder", dir, "--from", archive, "--yes=1"}, 2, "--yes takes no value"},
        {{"restore", "--data-folder", dir, "--from", out.file("none.zip"), "--yes"}, 1, "does not exist"},
        {{"restore", "--data-folder", dir, "--from", data.file("Quorvin.db"), "--yes"},
         1,
         "not a readable zip"},
    };
    const QByteArray before = readAll(data.file("Quorvin.db"));
    for (const auto& c : refusals) {
        const Outcome r = quorvin(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // A refusal is exactly one line on stderr, so a script can log it as it is.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_EQ(readAll(data.file("Quorvin.db")), before);
    }

    Outcome r = quorvin({"backup", "--data-folder", dir, "--out", archive});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), archive);
    r = quorvin({"backup", "--data-folder", dir});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // With neither --out nor --to, the archive goes to the Backup folder inside the data folder.
    EXPECT_TRUE(r.out.startsWith(data.path() + "Backup/")) << r.out.toStdString();

    // The archive holds 3 rows and the folder now gets 5, so the count of 3 at the end can only
    // come from the restore.
    fill(dir, "B", 5);
    const QByteArray changed = readAll(data.file("Quorvin.db"));
    // Without --yes: says what it would replace, changes nothing.
    r = quorvin({"restore", "--data-folder", dir, "--from", archive});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("would replace the database and settings file") ||
                r.err.contains("would replace the database of"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("nothing changed (add --yes to do it)"));
    EXPECT_EQ(readAll(data.file("Quorvin.db")), changed);

    r = quorvin({"restore", "--data-folder", dir, "--from", archive, "--yes"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(state(dir), std::make_pair(QStringLiteral("ok"), 3));
}

// A restore killed at any moment leaves the old database or the new one, whole.
TEST(BackupCommands, KilledRestoreLeavesOldOrNew) {
    qvtest::TempFolder data, source, out;
    fill(source.path(), "NEW", 30000);
    const QString archive = out.file("new.zip");
    ASSERT_TRUE(WriteBackupArchive(source.path(), archive).ok());
    fill(data.path(), "OLD", 20000);
    // Each round starts again from these bytes, which is much quicker than filling the folder
    // anew.
    const QByteArray old = readAll(data.file("Quorvin.db"));

    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(quorvin({"restore", "--data-folder", data.path(), "--from", archive, "--yes"}).code, 0);
    // Sets the range of the random waits below: a full run of 400 ms gives waits from 200 to 501
    // ms, the upper bound of 502 being excluded. The 2 added there keeps the range from being
    // empty when the run is very short.
    const int fullRun = int(timer.elapsed());
    ASSERT_EQ(state(data.path()).second, 30000);

    int sawOld = 0, sawNew = 0;
    for (int round = 0; round < 12; ++round) {
        // The journal has to go too: SQLite would take one left by the last killed run as
        // belonging to the new file and roll it back into the old data.
        QFile::remove(data.file("Quorvin.db-journal"));
        QFile::remove(data.file("Quorvin.db"));
        QFile f(data.file("Quorvin.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();

        QProcess p;
        p.start(QStringLiteral(QUORVIN_EXE),
                {"restore", "--data-folder", data.path(), "--from", archive, "--yes"});
        ASSERT_TRUE(p.waitForStarted());
        // Mostly around the end of the run, where the swap happens.
        QThread::msleep(QRandomGenerator::global()->bounded(fullRun / 2, fullRun * 5 / 4 + 2));
        // On Unix this is SIGKILL, so the program gets no chance to clean up. If the restore has
        // already ended, the round simply counts as new data.
        p.kill();
        p.waitForFinished();

        const auto [integrity, rows] = state(data.path());
        EXPECT_EQ(integrity, "ok") << "round " << round;
        EXPECT_TRUE(rows == 20000 || rows == 30000) << rows;
        (rows == 20000 ? sawOld : sawNew)++;
    }
    // The split depends on timing, so it is printed and not checked: twelve rounds that all end on
    // the same side still pass.
    std::printf("killed restores: %d left the old data, %d the new\n", sawOld, sawNew);
}
