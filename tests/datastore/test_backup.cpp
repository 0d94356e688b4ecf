/*
 * Checks that a backup of a data folder carries its database and settings but not its key files,
 * and that a restore either brings both back or leaves the folder as it was. The fixture fills one
 * temporary folder with known data and sends its archives to a second one. The tests then change
 * the data, restore, and compare rows read through a fresh connection, or whole folders by name
 * and hash. Some keep another connection writing or locking meanwhile, so there the order of
 * locking, copying and checking is part of the test.
 */
#include "core/datastore/backup.h"
#include "testengine.h"
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/ziparchive.h"
#include "tempfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace qv;

namespace {

// An unreadable file gives the marker "<missing>" and not an empty array, so a comparison can tell
// a lost file from an empty one.
QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed ASSERT_TRUE returns from this helper only; the calling test is marked as failed but
// runs on. Truncate matters when a longer file is overwritten, as its old tail would otherwise
// stay.
void writeFile(const QString& file, const QByteArray& data) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Every file of a folder (without subfolders' temporary leftovers) with a hash of its content.
QStringList folderState(const QString& folder) {
    // Sorting by name makes two snapshots comparable with a plain list comparison. A subfolder is
    // listed too, but it cannot be opened as a file, so its hash is that of "<missing>" and only
    // its name counts.
    QStringList out;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        out << name + QLatin1Char(' ') +
                   QCryptographicHash::hash(readAll(dir.filePath(name)), QCryptographicHash::Sha1).toHex();
    return out;
}

// Each row becomes one string such as "MAIN=MAIN-desc". Joining text with NULL gives NULL in SQL,
// so without COALESCE a building that has no description would lose its name as well; with it the
// row reads "B0-0=".
QStringList buildings(const QString& folder) {
    TDatabase db(QStringLiteral("check"));
    db.setDirectory(folder);
    db.connect();
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("SELECT Building || '=' || COALESCE(Description, '') "
                                                      "FROM Buildings ORDER BY Building")))
        out << v.toString();
    return out;
}

// The rows go in under one transaction and are committed before the function returns, so a backup
// taken next sees them all. The description is derived from the name, which lets the tests spell
// out whole expected rows.
void addBuildings(const QString& folder, const QStringList& names) {
    TDatabase db(QStringLiteral("writer"));
    db.setDirectory(folder);
    db.connect();
    TransactionGuard tx(db);
    for (const QString& n : names)
        db.exec(QStringLiteral("INSERT INTO Buildings (Building, Description) VALUES (?, ?)"),
                {n, n + "-desc"});
    tx.commit();
}

QStringList entryNames(const QString& archive) {
    ZipReader zip(archive);
    QStringList names;
    for (const auto& e : zip.entries())
        names << e.name;
    names.sort();
    return names;
}

// A data folder with two buildings, its settings file and installation key files.
class Backup : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's backup is of the folder's database file; a server's is the server's own.
        QV_FILE_ENGINE_ONLY();
        // The blank folder must come first, since the rows need its tables.
        CreateBlankDataFolder(data.path());
        addBuildings(data.path(), {"MAIN", "NORTH"});
        writeFile(data.file("Quorvin.Ini"), "[Options]\r\nAutoBackup=1\r\n");
        // The two key files differ in content and name; the round trip test compares the exact
        // entry list, so either of them turning up in an archive fails it.
        writeFile(data.file("Quorvin.key"), QByteArray(32, 'k'));
        writeFile(data.file("spare.key"), QByteArray(32, 's'));
    }

    // The time is fixed, so the archive name can be predicted, and a second call in the same test
    // asks for the same name again. A fatal assertion is not possible in a function that returns a
    // value, so a failed backup is recorded and the test goes on with whatever path came back.
    QString backup() {
        const BackupResult r =
            WriteBackupInto(data.path(), out.path(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.archive;
    }

    // Archives go to a folder of their own, so they do not show up when a test compares the state
    // of the data folder.
    qvtest::TempFolder data;
    qvtest::TempFolder out;
};

} // namespace

TEST_F(Backup, RoundTripRestoresRowsAndSettingsAndLeavesKeysOut) {
    const QString archive = backup();
    EXPECT_EQ(archive, QDir::toNativeSeparators(out.file("2024-03-05_14-07-09.zip")));
    EXPECT_EQ(entryNames(archive), QStringList({"Quorvin.Ini", "Quorvin.db"}));
    // Nothing of the work files stays next to the archive.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"2024-03-05_14-07-09.zip"});

    // Both the rows and the settings change after the backup, so the checks below can only pass if
    // the restore really replaced both.
    addBuildings(data.path(), {"SOUTH"});
    writeFile(data.file("Quorvin.Ini"), "[Options]\r\nAutoBackup=0\r\n");
    const RestoreResult r = RestoreBackupArchive(data.path(), archive);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_TRUE(r.settingsRestored);
    EXPECT_EQ(buildings(data.path()), QStringList({"MAIN=MAIN-desc", "NORTH=NORTH-desc"}));
    EXPECT_EQ(readAll(data.file("Quorvin.Ini")), "[Options]\r\nAutoBackup=1\r\n");
    // The key file is not in the archive, so it must come through the restore with its bytes
    // unchanged.
    EXPECT_EQ(readAll(data.file("Quorvin.key")), QByteArray(32, 'k'));

    // The replaced database is kept aside, whole.
    qvtest::TempFolder aside;
    // The connection helper opens a folder, not a file, so the safety copy is placed in an empty
    // folder under the database's usual name. SOUTH was added after the backup and is found only
    // in this copy.
    ASSERT_TRUE(QFile::copy(data.file(RestoreSafetyCopyName()), aside.file("Quorvin.db")));
    EXPECT_EQ(buildings(aside.path()),
              QStringList({"MAIN=MAIN-desc", "NORTH=NORTH-desc", "SOUTH=SOUTH-desc"}));
    // No work folder is left in the data folder.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The fixed time makes both archives ask for the same name. The later one must take the suffix
// "_2", and the bytes of the first are compared to show that it was not written again.
TEST_F(Backup, TwoBackupsInOneSecondKeepBothArchives) {
    const QString first = backup();
    const QByteArray firstBytes = readAll(first);
    addBuildings(data.path(), {"EAST"});
    const QString second = backup();
    EXPECT_EQ(second, QDir::toNativeSeparators(out.file("2024-03-05_14-07-09_2.zip")));
    EXPECT_EQ(readAll(first), firstBytes);

    // This folder has no database yet, so the test also covers a restore into an empty place.
    // Three rows are MAIN, NORTH and the later EAST.
    qvtest::TempFolder restored;
    ASSERT_TRUE(RestoreBackupArchive(restored.path(), second).ok);
    EXPECT_EQ(buildings(restored.path()).size(), 3);
}

TEST_F(Backup, ExplicitTargetIsReplacedOnlyByACompleteArchive) {
    const QString target = out.file("nightly.zip");
    writeFile(target, "an older archive");
    ASSERT_TRUE(WriteBackupArchive(data.path(), target).ok());
    EXPECT_EQ(entryNames(target), QStringList({"Quorvin.Ini", "Quorvin.db"}));

    // A data folder without its database writes nothing and leaves the old file.
    qvtest::TempFolder empty;
    // The successful call above has replaced the text with a real archive, so the old content is
    // put back before the failing call.
    writeFile(target, "an older archive");
    const BackupResult r = WriteBackupArchive(empty.path(), target);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(readAll(target), "an older archive");

    // Never onto the files of the data folder itself.
    for (const char* name : {"Quorvin.db", "quorvin.ini", "Quorvin.key", "Quorvin.db-journal"}) {
        // Comparing the whole folder catches an overwritten file as well as a newly created one,
        // such as a journal that was not there before. The name "quorvin.ini" differs in case from
        // the file on disk and must be refused all the same.
        const QStringList before = folderState(data.path());
        const BackupResult onData = WriteBackupArchive(data.path(), data.file(name));
        EXPECT_FALSE(onData.ok()) << name;
        EXPECT_EQ(folderState(data.path()), before) << name;
    }
    // Nor through a link elsewhere that points at the database.
    const QString link = out.file("looks-harmless.zip");
    ASSERT_TRUE(QFile::link(data.file("Quorvin.db"), link));
    const QStringList before = folderState(data.path());
    EXPECT_FALSE(WriteBackupArchive(data.path(), link).ok());
    EXPECT_EQ(folderState(data.path()), before);
}

// The backup has to finish while the other connection still has an insert and a delete pending.
// The archive must hold neither change: UNCOMMITTED is absent and MAIN is still there.
TEST_F(Backup, BackupDuringAnOpenWriteTransactionHoldsTheCommittedRows) {
    TDatabase writer(QStringLiteral("other workstation"));
    writer.setDirectory(data.path());
    writer.connect();
    writer.startTransaction();
    writer.exec(QStringLiteral("INSERT INTO Buildings (Building) VALUES ('UNCOMMITTED')"));
    writer.exec(QStringLiteral("DELETE FROM Buildings WHERE Building = 'MAIN'"));

    const QString archive = backup();
    // The rollback comes before the first fatal assertion, so the transaction is ended even if the
    // backup failed.
    writer.rollback();
    ASSERT_FALSE(archive.isEmpty());
    qvtest::TempFolder restored;
    const RestoreResult r = RestoreBackupArchive(restored.path(), archive);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(buildings(restored.path()), QStringList({"MAIN=MAIN-desc", "NORTH=NORTH-desc"}));
}

TEST_F(Backup, BackupWhileAnotherConnectionCommitsIsConsistent) {
    // The writer commits ten rows at a time; a snapshot holds whole batches only.
    std::atomic_bool stop{false};
    std::atomic_int batches{0};
    std::thread writer([&] {
        TDatabase db(QStringLiteral("busy writer"));
        db.setDirectory(data.path());
        db.connect();
        // The limit ends the thread even if the stop flag is never set.
        for (int b = 0; !stop && b < 100000; ++b) {
            TransactionGuard tx(db);
            for (int i = 0; i < 10; ++i)
                db.exec(QStringLiteral("INSERT INTO Buildings (Building) VALUES (?)"),
                        {QStringLiteral("B%1-%2").arg(b).arg(i)});
            tx.commit();
            // Counted after the commit, so the number never runs ahead of what another connection
            // can read.
            ++batches;
            // Another workstation pauses between its saves; a writer that never lets go starves
            // every reader, this program's or not.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Waiting for three finished batches guarantees at least 3 * 10 new rows plus the two of the
    // fixture before the first backup, which is where the 32 below comes from.
    while (batches < 3)
        std::this_thread::yield();
    QStringList archives;
    for (int i = 0; i < 3; ++i) {
        const BackupResult r =
            WriteBackupInto(data.path(), out.path(), QDateTime(QDate(2024, 1, 1), QTime(1, 0, i)));
        // This must not be a fatal assertion: returning here would destroy a thread that was not
        // joined, and that ends the whole program.
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        archives << r.archive;
    }
    stop = true;
    writer.join();
    for (const QString& a : archives) {
        qvtest::TempFolder restored;
        const RestoreResult r = RestoreBackupArchive(restored.path(), a);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        const int rows = buildings(restored.path()).size();
        // Taking off the two fixture rows must leave a multiple of ten. With 47 rows the remainder
        // would be 5, which means that half a batch got into the snapshot.
        EXPECT_EQ((rows - 2) % 10, 0) << rows;
        EXPECT_GE(rows, 32);
    }
}

// Archives that must be refused with the data folder left exactly as it was.
TEST_F(Backup, DamagedOrForeignArchivesChangeNothing) {
    const QString good = backup();
    const QByteArray goodBytes = readAll(good);
    qvtest::TempFolder work;

    // Fixture files to zip.
    const QString textFile = work.file("notes.txt");
    writeFile(textFile, "not a database at all\n");
    // This becomes a real database that has just one of the needed tables, so it passes as a
    // database but not as a data folder's.
    qvtest::TempFolder partial;
    {
        TDatabase db(QStringLiteral("partial"));
        db.setDirectory(partial.path());
        db.connect(true);
        db.exec(QStringLiteral("CREATE TABLE Buildings (Building TEXT)"));
    }
    const QString partialDb = partial.file("Quorvin.db");
    const QString fullDb = data.file("Quorvin.db");

    // Builds an archive from pairs of entry name and source file, in the given order. The writer
    // is expected to accept names such as "../Quorvin.db" as they are, so refusing them is left to
    // the reading side that is under test.
    const auto zipOf = [&](const QString& name, const QList<std::pair<QString, QString>>& entries) {
        const QString path = work.file(name);
        ZipWriter zip(path);
        QString error;
        for (const auto& [entry, file] : entries)
            EXPECT_TRUE(zip.addFile(entry, file, &error)) << error.toStdString();
        EXPECT_TRUE(zip.commit(&error)) << error.toStdString();
        return path;
    };
    const QString truncated = work.file("truncated.zip");
    // A zip keeps its directory at the end, so the first half of the file has lost it and cannot
    // be listed.
    writeFile(truncated, goodBytes.left(goodBytes.size() / 2));
    // A flipped byte inside the compressed database.
    QByteArray flipped = goodBytes;
    // An exclusive-or with a non-zero mask always changes the byte. The archive's directory stays
    // intact, so the damage is met only when the entry is read, hence the different message from
    // the truncated case.
    flipped[100] = char(flipped[100] ^ 0x5a);
    const QString damaged = work.file("damaged.zip");
    writeFile(damaged, flipped);

    // Each case names a fragment of the message it must give, so an archive refused for the wrong
    // reason fails too. Several hold a good Quorvin.db beside the bad entry, which shows that one
    // bad entry condemns the whole archive. In the last-but-one, names that differ only in case
    // count as the same file.
    const struct {
        const char* what;
        QString archive;
        const char* message;
    } cases[] = {
        {"zip-slip entry", zipOf("slip.zip", {{"../Quorvin.db", fullDb}, {"Quorvin.db", fullDb}}),
         "unsafe name"},
        {"absolute entry", zipOf("abs.zip", {{"Quorvin.db", fullDb}, {"/tmp/Quorvin.Ini", textFile}}),
         "unsafe name"},
        {"drive entry", zipOf("drive.zip", {{"C:\\Quorvin.db", fullDb}}), "unsafe name"},
        {"truncated zip", truncated, "not a readable zip archive"},
        {"damaged data", damaged, "cannot be read"},
        {"not a zip", textFile, "not a readable zip archive"},
        {"another program's archive", zipOf("other.zip", {{"data/other.db", fullDb}}), "holds no Quorvin.db"},
        {"text as the database", zipOf("text.zip", {{"Quorvin.db", textFile}}), "not a readable database"},
        {"database without the tables", zipOf("partial.zip", {{"Quorvin.db", partialDb}}),
         "lacks the tables"},
        {"the database twice", zipOf("twice.zip", {{"Quorvin.db", fullDb}, {"QUORVIN.DB", partialDb}}),
         "twice"},
        {"missing archive", work.file("nothing-here.zip"), "does not exist"},
    };
    // The live folder now differs from each archive, so a restore that went through by mistake
    // would show in the snapshot.
    addBuildings(data.path(), {"AFTER"});
    for (const auto& c : cases) {
        const QStringList before = folderState(data.path());
        const RestoreResult r = RestoreBackupArchive(data.path(), c.archive);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.message.contains(QLatin1String(c.message)))
            << c.what << ": " << r.message.toStdString();
        EXPECT_EQ(folderState(data.path()), before) << c.what;
        // The check without a restore must come to the same verdict as the restore itself.
        EXPECT_EQ(CheckBackupArchive(c.archive).ok(), false) << c.what;
    }
    EXPECT_EQ(buildings(data.path()).size(), 3);
    EXPECT_TRUE(CheckBackupArchive(good).ok());
}

TEST_F(Backup, RestoreIsRefusedWhileAnotherProgramHoldsTheDatabase) {
    const QString archive = backup();
    addBuildings(data.path(), {"LATER"});
    TDatabase holder(QStringLiteral("holder"));
    holder.setDirectory(data.path());
    holder.connect();
    // BEGIN IMMEDIATE takes the write lock at once, not at the first write, so the lock is held
    // when the restore starts.
    holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
    holder.exec(QStringLiteral("UPDATE Buildings SET Description = 'held' WHERE Building = 'LATER'"));

    const RestoreResult r = RestoreBackupArchive(data.path(), archive);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("in use")) << r.message.toStdString();
    holder.exec(QStringLiteral("ROLLBACK"));
    // The archive has two buildings and the live folder three, so the count tells whether the
    // database was replaced. The lock is released first, and the rollback also drops the pending
    // update.
    EXPECT_EQ(buildings(data.path()).size(), 3);
    EXPECT_EQ(readAll(data.file("Quorvin.Ini")), "[Options]\r\nAutoBackup=1\r\n");
}

TEST(ZipEntryNames, SafeAndUnsafe) {
    // Two dots are refused only as a whole path part, so "a..b" and "..hidden" pass.
    for (const char* safe : {"Quorvin.db", "sub/file.txt", "a..b", "..hidden"})
        EXPECT_TRUE(IsSafeEntryName(safe)) << safe;
    // A backslash counts as a separator here as well as a slash, so "a\..\x" is refused like its
    // forward form. Empty names, drive prefixes and control characters such as a line break are
    // refused too.
    for (const char* unsafe :
         {"", "/etc/passwd", "\\server\\x", "C:x", "../x", "a/../../x", "a\\..\\x", "a\nb"})
        EXPECT_FALSE(IsSafeEntryName(unsafe)) << unsafe;
}
