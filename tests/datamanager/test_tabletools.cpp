// The data manager's row tools on a small data folder: clipboard lines and back, the paste
// report, deleting chosen rows, the CSV export and re-indexing.
#include "core/security/passwords.h"
#include "core/security/securitytable.h"
#include "core/datamanager/tabletools.h"
#include "core/datastore/engineerror.h"
#include "dsfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Starts with two rooms that are awkward to write as text: R1 has a comma and quotes in its
// Description, and R2 has NULL in both fields that may be empty.
class TableTools : public qvtest::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        dm->DB.exec("INSERT INTO Rooms (RoomID, Description, RoomType, Capacity) VALUES "
                    "('R1', 'Lab, \"big\"', 'LAB', 30), ('R2', 'Hall', NULL, NULL)");
        dm->OpenTable(dm->tblRooms);
    }
    QStringList rooms() {
        QStringList out;
        // In SQL, joining with a NULL gives NULL, so the fields that may be empty are replaced by
        // "-"; otherwise the whole line of R2 would be lost.
        for (const QVariant& v : dm->DB.column("SELECT RoomID || '|' || Description || '|' || "
                                               "COALESCE(RoomType, '-') || '|' || COALESCE(Capacity, '-') "
                                               "FROM Rooms ORDER BY RoomID"))
            out << v.toString();
        return out;
    }
    // The row tools are told which rows to work on by rowid, so tests choose them with a query.
    QList<qint64> ids(const QString& sql) {
        QList<qint64> out;
        for (const QVariant& v : dm->DB.column(sql))
            out << v.toLongLong();
        return out;
    }
};

} // namespace

TEST_F(TableTools, CopiedRowsPasteBackUnchanged) {
    TTable& t = dm->tblRooms;
    const QList<qint64> both = ids("SELECT rowid FROM Rooms ORDER BY RoomID");
    const QString text = RecordLines(t, both);
    // Quotes inside a value are doubled, so a comma or quote in it survives the way back.
    EXPECT_EQ(text, "\"R1\",\"Lab, \"\"big\"\"\",\"LAB\",\"30\"\r\n\"R2\",\"Hall\",\"\",\"\"");

    const QStringList before = rooms();
    dm->DB.exec("DELETE FROM Rooms");
    // The rows were deleted by SQL behind the table's back, so it has to read them again before
    // the paste.
    t.refresh();
    const PasteResult r = PasteRecordLines(t, text + "\r\n"); // a final line break adds no row
    EXPECT_EQ(r.added, 2);
    EXPECT_TRUE(r.failed.isEmpty());
    EXPECT_EQ(PasteReport(r), "");
    // The empty quoted values of R2 must come back as NULL, which shows as "-", and not as empty
    // texts.
    EXPECT_EQ(rooms(), before);
}

TEST_F(TableTools, PasteKeepsGoodLinesAndReportsEachFailedOne) {
    TTable& t = dm->tblRooms;
    const QString text = "\"R3\",\"Gym\",\"SPORT\",\"50\"\n"  // 1 fine
                         "\"R1\",\"Again\",\"\",\"\"\n"       // 2 the key exists
                         "\"R4\",\"\",\"\",\"\"\n"            // 3 a required field empty
                         "\"R5\",\"Room\",\"\",\"lots\"\n"    // 4 not a number
                         "\n"                                 // 5 blank: a row with no values
                         "R6 , Short\n"                       // 6 fewer values, unquoted
                         "\"R7\",\"" + QString(31, 'x') + "\""; // 7 too long
    // Each line is posted for itself, so a bad one does not stop those after it. A blank line in
    // the middle counts as a row without values and fails for its missing key.
    const PasteResult r = PasteRecordLines(t, text);
    EXPECT_EQ(r.added, 2);
    QList<int> lines;
    for (const PasteProblem& p : r.failed)
        lines << p.line;
    ASSERT_EQ(lines, (QList<int>{2, 3, 4, 5, 7}));
    EXPECT_TRUE(r.failed[1].reason.contains("Description")) << r.failed[1].reason.toStdString();
    EXPECT_TRUE(r.failed[2].reason.contains("Capacity")) << r.failed[2].reason.toStdString();
    EXPECT_TRUE(r.failed[3].reason.contains("RoomID")) << r.failed[3].reason.toStdString();
    EXPECT_TRUE(r.failed[4].reason.contains("Description")) << r.failed[4].reason.toStdString();
    // Values without quotes lose the blanks around them, so "R6 , Short" gives R6 and Short, and
    // the fields with no value stay NULL.
    EXPECT_EQ(rooms(), (QStringList{"R1|Lab, \"big\"|LAB|30", "R2|Hall|-|-", "R3|Gym|SPORT|50", "R6|Short|-|-"}));
    // After a failed line the started row must be dropped, or the table would be left in insert
    // state.
    EXPECT_EQ(t.state(), TTable::State::Browse);

    const QString report = PasteReport(r);
    EXPECT_TRUE(report.startsWith("2 line(s) pasted; these lines were not:\nLine 2: ")) << report.toStdString();
    EXPECT_TRUE(report.contains("\nLine 7: ")) << report.toStdString();
    // One heading and five failed lines make six lines, with no break after the last.
    EXPECT_EQ(report.count('\n'), 5);
}

TEST_F(TableTools, SecretFieldsNeverLeaveOrEnterInClear) {
    // Adds the hashing rules to the tables of this data manager, before the first row is pasted.
    AttachSecurityRules(*dm);
    TTable& sec = dm->tblSecure;
    dm->OpenTable(sec);
    const PasteResult r = PasteRecordLines(sec, "\"CLERK\",\"opensesame\"");
    ASSERT_EQ(r.added, 1) << PasteReport(r).toStdString();
    const QString stored = dm->DB.scalar("SELECT Password FROM Security WHERE LoginID = 'CLERK'").toString();
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(PasswordMatches(stored, "opensesame"));
    // Copied and pasted back, the hash stays the same hash.
    dm->DB.exec("DELETE FROM Security");
    sec.refresh();
    // A value that already is a hash must be stored as it is. Hashed once more, it would no longer
    // fit the password.
    ASSERT_EQ(PasteRecordLines(sec, "\"CLERK\",\"" + stored + "\"").added, 1);
    EXPECT_EQ(dm->DB.scalar("SELECT Password FROM Security WHERE LoginID = 'CLERK'").toString(), stored);

    // Put in by SQL, past any rule of the table, so that a card number in clear is really there
    // for the copy and the export to hide.
    dm->DB.exec("INSERT INTO AccountsReceivable (StudentID, CardNumber, CardSecurityCode, Amount) "
                "VALUES ('S1', '4111111111111111', '123', 10)");
    TTable& ar = dm->tblAccountsReceivable;
    dm->OpenTable(ar);
    const QString line = RecordLines(ar, ids("SELECT rowid FROM AccountsReceivable"));
    EXPECT_FALSE(line.contains("4111")) << line.toStdString();
    EXPECT_FALSE(line.contains("123")) << line.toStdString();
    // Only the secret fields are hidden; the rest of the row is still copied.
    EXPECT_TRUE(line.contains("\"S1\""));
    EXPECT_FALSE(TableCsvText(ar, QLocale::c()).contains("4111"));
}

TEST_F(TableTools, DeletingChosenRowsIsAllOrNothing) {
    TTable& t = dm->tblRooms;
    PasteRecordLines(t, "R3,Gym\nR4,Pool");
    // The rule refuses R4 alone and stays in force for the rest of the test, which is why the
    // second deletion leaves R4 out.
    t.addBeforeDelete([](TTable& row) {
        if (row.text("RoomID") == "R4") throw EngineError(EngineCode::General, "R4 stays");
    });
    const QList<qint64> chosen = ids("SELECT rowid FROM Rooms WHERE RoomID IN ('R1', 'R4')");
    EXPECT_THROW(DeleteRecords(t, chosen), EngineError);
    // R1 could have been deleted, but it must be back after the refusal of R4, so all four rooms
    // remain.
    EXPECT_EQ(rooms().size(), 4);

    DeleteRecords(t, ids("SELECT rowid FROM Rooms WHERE RoomID IN ('R1', 'R3')"));
    EXPECT_EQ(rooms(), (QStringList{"R2|Hall|-|-", "R4|Pool|-|-"}));
    EXPECT_EQ(t.text("RoomID"), "R2"); // the first row is current
}

// Locales are named here, so the expected texts do not depend on the settings of the machine.
// Dates and decimal signs follow the locale, while times keep the same form with seconds.
TEST_F(TableTools, CsvExportFollowsTheUsersFormats) {
    dm->DB.exec("INSERT INTO Holidays (HolidayDate, Holiday) VALUES ('2024-12-25', 'Christmas, \"Day\"')");
    dm->DB.exec("INSERT INTO ClassTimes (StartTime, EndTime, Day, Break) VALUES ('09:05:00', '13:30:00', 'Mo', 1)");
    dm->DB.exec("INSERT INTO ClassTypes (ClassType, Cost, Grade) VALUES ('ART', 1234.5, 3)");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    for (TTable* t : {&dm->tblHolidays, &dm->tblClassTimes, &dm->tblClassTypes})
        dm->OpenTable(*t);
    EXPECT_EQ(TableCsvText(dm->tblHolidays, german), "\"25.12.2024\",\"Christmas, \"\"Day\"\"\"\r\n");
    EXPECT_EQ(TableCsvText(dm->tblHolidays, us), "\"12/25/2024\",\"Christmas, \"\"Day\"\"\"\r\n");
    EXPECT_EQ(TableCsvText(dm->tblClassTimes, german), "\"09:05:00\",\"13:30:00\",\"Mo\",\"\",\"True\"\r\n");
    // The decimal comma does no harm, as every value stands in quotes. Empty fields keep their
    // place as "", so the columns still line up.
    EXPECT_EQ(TableCsvText(dm->tblClassTypes, german), "\"ART\",\"\",\"\",\"3\",\"\",\"1234,5\"\r\n");
    EXPECT_EQ(TableCsvText(dm->tblClassTypes, us), "\"ART\",\"\",\"\",\"3\",\"\",\"1234.5\"\r\n");

    // Written whole into a chosen file; never over a file of the data folder.
    QString error;
    const QString out = folder.file("export/rooms.csv");
    QDir().mkpath(folder.file("export"));
    // The third argument is the data folder whose files must not be overwritten. A new file in a
    // subfolder of it is still accepted.
    ASSERT_TRUE(ExportTableCsv(dm->tblRooms, out, folder.path(), &error)) << error.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "\"R1\",\"Lab, \"\"big\"\"\",\"LAB\",\"30\"\r\n\"R2\",\"Hall\",\"\",\"\"\r\n");
    // Taken before the refused export, to show that the database file was not even shortened by
    // opening it for writing.
    const qint64 size = QFileInfo(folder.file("Quorvin.db")).size();
    EXPECT_FALSE(ExportTableCsv(dm->tblRooms, folder.file("Quorvin.db"), folder.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QFileInfo(folder.file("Quorvin.db")).size(), size);
    EXPECT_EQ(rooms().size(), 2);
}

TEST_F(TableTools, ReindexTellsWhenAnotherWorkstationHoldsTheDatabase) {
    TTable& t = dm->tblRooms;
    ReindexResult r = ReindexTable(*dm, t);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.message, "Re-Indexing successful for table: Rooms");
    EXPECT_TRUE(t.active());

    // A second connection to the same folder plays the other workstation.
    TDatabase other("other workstation");
    other.setDirectory(folder.path());
    other.connect();
    // Takes the write lock at once, so the database is held from here until the rollback.
    other.exec("BEGIN IMMEDIATE");
    other.exec("UPDATE Rooms SET Capacity = 31 WHERE RoomID = 'R1'");
    // Keeps the wait for the lock short; the test would otherwise stand still for the usual time
    // before the failure is told.
    dm->DB.setBusyTimeout(100);
    r = ReindexTable(*dm, t);
    EXPECT_EQ(r.code, EngineCode::Locked);
    EXPECT_EQ(r.message, "Re-index failed: To re-index this table no one else can have it open. You must "
                         "also have write access to the data folder.");
    // Gives up the lock and the changed Capacity with it, so the last re-index can succeed.
    other.exec("ROLLBACK");
    EXPECT_TRUE(t.active()); // reopened whatever the outcome
    EXPECT_EQ(rooms().size(), 2);
    EXPECT_TRUE(ReindexTable(*dm, t).ok());
}
