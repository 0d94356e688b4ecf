// "quorvin import-csv" on a real data folder: arguments, exit codes, the count, every problem
// listed, and the dry run.
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/session/importcsvcommand.h"
#include "tempfolder.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Fixture with a blank data folder and a single student, S0, whose row shows whether a refused
// import changed anything. The tests read the table through their own connection, apart from the
// command, which is given only the folder's path.
class ImportCsvCommand : public ::testing::Test {
protected:
    void SetUp() override {
        CreateBlankDataFolder(folder.path());
        db.setDirectory(folder.path());
        db.connect();
        db.exec("INSERT INTO Students (StudentID, Name, Priority) VALUES ('S0', 'Old', 0)");
    }
    QString file(const char* name, const QByteArray& bytes) {
        QFile f(folder.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return folder.file(name);
    }
    // Clears both texts first, so each check sees the output of the last run alone.
    int run(QStringList args) {
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        return RunImportCsvCommand(args, o, e);
    }
    QString students() {
        // Gives "ID:Name:BirthDate" for each student in order of ID, with NULL shown as nothing,
        // so the starting row reads "S0:Old:". Without COALESCE one missing value would make the
        // whole entry NULL and drop the student from the result.
        return db
            .scalar("SELECT group_concat(StudentID || ':' || COALESCE(Name, '') || ':' || "
                    "COALESCE(BirthDate, ''), ' ') FROM (SELECT * FROM Students ORDER BY StudentID)")
            .toString();
    }

    qvtest::TempFolder folder;
    TDatabase db{QStringLiteral("importtest")};
    QString out, err;
};

} // namespace

TEST_F(ImportCsvCommand, BadArgumentsChangeNothing) {
    const QString dir = folder.path();
    const QString f = file("s.csv", "StudentID\nS1\n");
    // Each case is complete but for one fault, and each must give code 2. A table or column name
    // containing SQL text is answered as a name that does not exist, and the Students table is
    // still there to be read after the loop.
    const struct {
        QStringList args;
        const char* errPart;
    } cases[] = {
        {{"--table", "Students", "--file", f}, "--data-folder is required"},
        {{"--data-folder", dir, "--file", f}, "--table is required"},
        {{"--data-folder", dir, "--table", "Students"}, "--file is required"},
        {{"--data-folder", dir, "--table", "Students; DROP TABLE Students", "--file", f},
         "Error: table Students; DROP TABLE Students not found."},
        {{"--data-folder", dir, "--table", "Students", "--file", f, "--columns", "StudentID,Name\"--"},
         "the table Students has no field Name\"--"},
        {{"--data-folder", dir, "--table", "Students", "--file", f, "--delimiter", ";;"},
         "--delimiter needs one"},
        {{"--data-folder", dir, "--table", "Students", "--file", f, "--date-order", "DDM"},
         "--date-order must be"},
        {{"--data-folder", dir, "--table", "Students", "--file", f, "--dry-run=1"},
         "--dry-run takes no value"},
        {{"--data-folder", dir, "--table", "Students", "--file", f, "--table", "Rooms"},
         "--table is given twice"},
        {{"--data-folder", dir, "--table", "Students", "--file", f, "extra"}, "unexpected argument extra"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), 2) << c.errPart;
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.errPart))) << err.toStdString();
        EXPECT_EQ(err.count(u'\n'), 1);
    }
    EXPECT_EQ(students(), "S0:Old:");
}

TEST_F(ImportCsvCommand, ImportsDetectingDelimiterAndDateOrder) {
    // Neither the delimiter nor the date order is given. The semicolon inside the quotes belongs
    // to the name and must not split it. 13.02.2001 can only have the day first, so 02.03.2001 in
    // the next row is read the same way and becomes 2001-03-02.
    const QString f =
        file("s.csv", "StudentID;Name;BirthDate\r\nS1;\"Ann; Bo\";13.02.2001\r\nS2;Cy;02.03.2001\r\n");
    ASSERT_EQ(run({"--data-folder", folder.path(), "--table", "students", "--file", f}), 0)
        << err.toStdString();
    // The table was given as "students", but the message uses the name as the database spells it.
    EXPECT_EQ(out, "quorvin import-csv: 2 rows imported into Students\n");
    EXPECT_EQ(students(), "S0:Old: S1:Ann; Bo:2001-02-13 S2:Cy:2001-03-02");

    // Named columns and no header line; the order given wins over the file's.
    const QString g = file("t.csv", "02/03/2001,S3\n");
    // 02/03/2001 would fit either order; MDY makes it 2001-02-03. With --no-header the first line
    // is data, and --columns says that the date comes before the ID.
    ASSERT_EQ(run({"--data-folder", folder.path(), "--table", "Students", "--file", g, "--no-header",
                   "--columns", "BirthDate,StudentID", "--date-order", "MDY", "--delimiter", ","}),
              0)
        << err.toStdString();
    EXPECT_TRUE(students().endsWith("S3::2001-02-03"));
}

TEST_F(ImportCsvCommand, EveryProblemListedAndNothingWritten) {
    const QString f = file("s.csv", "StudentID,Grade\nS1,9\nS2,ten\nS0,8\nS3,7\n");
    // The real run and the dry run must report the same problems in the same words, with the same
    // exit code.
    for (const bool dry : {false, true}) {
        QStringList args{"--data-folder", folder.path(), "--table", "Students", "--file", f};
        if (dry) args << "--dry-run";
        EXPECT_EQ(run(args), 1);
        EXPECT_EQ(err,
                  "quorvin import-csv: Line 3, column 2 (Grade): \"ten\" is not a whole number\n"
                  "quorvin import-csv: Line 4, column 1 (StudentID): Key violation: table 'Students' already "
                  "has a row with this key\n"
                  "quorvin import-csv: 2 problem(s); nothing imported\n");
        EXPECT_EQ(students(), "S0:Old:");
    }
    const QString ok = file("ok.csv", "StudentID\nS1\nS2\n");
    // Reads the whole database file before the dry run, to be compared byte by byte afterwards.
    // The file is closed again when the lambda returns, before the command opens the database.
    const QByteArray before = [&] {
        QFile d(folder.file("Quorvin.db"));
        d.open(QIODevice::ReadOnly);
        return d.readAll();
    }();
    EXPECT_EQ(run({"--data-folder", folder.path(), "--table", "Students", "--file", ok, "--dry-run"}), 0);
    EXPECT_EQ(
        out,
        "quorvin import-csv: 2 rows checked for Students, no problem found; nothing imported (dry run)\n");
    EXPECT_EQ(students(), "S0:Old:");
    QFile d(folder.file("Quorvin.db"));
    d.open(QIODevice::ReadOnly);
    EXPECT_EQ(d.readAll(), before); // not even the closing stamp
}

TEST_F(ImportCsvCommand, AFileThatCannotBeReadIsAFailure) {
    // The arguments are fine here and the file is what fails, so the code is 1 and not 2.
    EXPECT_EQ(run({"--data-folder", folder.path(), "--table", "Students", "--file", folder.file("none.csv")}),
              1);
    EXPECT_TRUE(err.startsWith("quorvin import-csv: cannot read"));
    // Now the list can be read and the data folder is the one that does not exist.
    EXPECT_EQ(run({"--data-folder", folder.file("nofolder"), "--table", "Students", "--file",
                   file("s.csv", "StudentID\nS9\n")}),
              1);
    EXPECT_EQ(students(), "S0:Old:");
}
