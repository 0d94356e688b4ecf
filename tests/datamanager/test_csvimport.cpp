// Importing delimited files into tables: a table of files read back, a bad row that leaves the
// table as it was, and the check that writes nothing.
#include "core/common/csvfile.h"
#include "core/datamanager/csvimport.h"
#include "core/security/passwords.h"
#include "core/security/securitytable.h"
#include "core/scheduling/classclash.h"
#include "dsfixture.h"
#include "scriptedprompter.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Runs imports against a real data folder and reads the tables back with plain SQL, so the results
// do not depend on the code being tested.
class CsvImport : public qvtest::DataFolderTest {
protected:
    // Takes the bytes of a file along the whole way: decoded to text, split into records at the
    // delimiter, made into a source whose first record holds names when names is true, and then
    // imported or only checked.
    ImportResult import(const QString& table, const QByteArray& bytes, QChar delimiter, bool names,
                        ImportFormats formats = {}, bool check = false) {
        // Decoding comes before splitting because the bytes may be UTF-8 with a byte order mark or
        // single-byte text: the cases below expect \xFC to arrive as ü and the mark not to cling
        // to the first column name.
        const QList<CsvRecord> records = SplitCsvRecords(DecodeText(bytes), delimiter);
        ImportOptions o;
        o.formats = formats;
        o.checkOnly = check;
        return ImportIntoTable(*dm, table, ImportSourceFromRecords(records, names), o);
    }
    // Every row of a query, its columns joined by "|", rows by "/".
    QString rows(const QString& sql) {
        QStringList out;
        QSqlQuery q(dm->DB.sqlDatabase());
        q.exec(sql);
        while (q.next()) {
            QStringList cols;
            // A NULL column gives an empty text here, so "S2|Bo|" does not tell a NULL note from
            // an empty one.
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('/'));
    }
    static QString problems(const ImportResult& r) {
        QStringList out;
        for (const ImportProblem& p : r.problems)
            out << p.text();
        return out.join(QLatin1Char('\n'));
    }
    // Catches the message boxes, so that a test can check that an import raised none.
    qvtest::PrompterScope prompts;
};

ImportFormats formats(const char* order, QChar decimal = u'.') {
    ImportFormats f;
    f.dateOrder = order;
    f.decimal = decimal;
    return f;
}

} // namespace

// Each case pairs a file with the rows it must produce. They cover quoted delimiters and line
// breaks, doubled quotes, other encodings, a decimal comma, columns in another order than the
// table's, and date orders: with YDM, 2010-13-02 is 13 February. A quoted \r\n is stored as \n,
// and 1e2 is read as 100.
TEST_F(CsvImport, FilesAsSpreadsheetsWriteThemAreReadBack) {
    struct Case {
        const char* table;
        QByteArray bytes;
        char delimiter;
        bool names;
        ImportFormats formats;
        const char* query;
        const char* expected;
    } cases[] = {
        {"Students",
         "StudentID,Name,Notes\r\nS1,\"Smith, Ann\",\"Line one\r\nline \"\"two\"\"\"\r\nS2,Bo,\r\n",
         ',',
         true,
         {},
         "SELECT StudentID, Name, Notes FROM Students ORDER BY 1",
         "S1|Smith, Ann|Line one\nline \"two\"/S2|Bo|"},
        {"Students",
         "StudentID;Name\nS3;M\xFCller \x96 Jos\xE9\n",
         ';',
         true,
         {},
         "SELECT StudentID, Name FROM Students",
         "S3|Müller – José"},
        {"GradeBook", "\xEF\xBB\xBFStudentID;ClassID;GradeDate;PercentGrade\r\nS1;C1;13/02/2010;87,5\r\n",
         ';', true, formats("DMY", u','), "SELECT * FROM GradeBook", "S1|C1|2010-02-13|87.5||"},
        {"GradeBook", "S1\tC1\t02/13/2010\t87.5\n", '\t', false, formats("MDY"), "SELECT * FROM GradeBook",
         "S1|C1|2010-02-13|87.5||"},
        {"GradeBook", "PercentGrade|GradeDate|ClassID|StudentID\n1e2|2010.02.13|C1|S1\n", '|', true,
         formats("YMD"), "SELECT * FROM GradeBook", "S1|C1|2010-02-13|100||"},
        {"Classes",
         "Class,Capacity,StartTime,EndTime,Days,StartDate,Required\n"
         "C1,20,9:30 PM,10:15 PM,\"Mo,We\",2010-13-02,no\n"
         "C2,12,14:05:09,15:00,Fr,2010-14-02,1\n",
         ',', true, formats("YDM"),
         "SELECT Class, StartTime, EndTime, Days, StartDate, Required FROM Classes ORDER BY 1",
         "C1|21:30:00|22:15:00|Mo,We|2010-02-13|0/C2|14:05:09|15:00:00|Fr|2010-02-14|1"},
        {"Holidays", "25.12.10 Christmas\n1.1.2011 \"New Year\"\n", ' ', false, formats("DMY"),
         "SELECT * FROM Holidays ORDER BY 1", "2010-12-25|Christmas/2011-01-01|New Year"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Several cases use the same table. Without emptying it, the second Students case would
        // also read back S1 and S2 from the first.
        dm->DB.exec(QStringLiteral("DELETE FROM %1").arg(c.table));
        const ImportResult r = import(c.table, c.bytes, QChar(c.delimiter), c.names, c.formats);
        EXPECT_EQ(problems(r), "");
        EXPECT_EQ(rows(c.query), QString::fromUtf8(c.expected));
        // Rows are joined by "/", so one slash means two rows. This holds as long as no expected
        // value contains a slash itself.
        EXPECT_EQ(r.imported, QString::fromUtf8(c.expected).count(u'/') + 1);
    }
}

TEST_F(CsvImport, ABadRowLeavesTheTableAsItWasAndNamesItsLine) {
    // S0 is there for the second case to clash with, and it makes the comparison with the earlier
    // contents more than a test for an empty table.
    dm->DB.exec("INSERT INTO Students (StudentID, Name, Priority) VALUES ('S0', 'Old', 0)");
    const QString before = rows("SELECT * FROM Students");
    struct Case {
        const char* file;
        const char* problem;
    } cases[] = {
        {"StudentID,Name,Grade\nS1,A,9\nS2,B,ten\nS3,C,9\n",
         "Line 3, column 3 (Grade): \"ten\" is not a whole number"},
        {"StudentID,Name,Grade\nS1,A,9\n\nS0,B,8\nS3,C,9\n",
         "Line 4, column 1 (StudentID): Key violation: table 'Students' already has a row with this key"},
        {"StudentID,Name,Grade\nS1,A,9\nS1,B,8\n",
         "Line 3, column 1 (StudentID): Key violation: table 'Students' already has a row with this key"},
        {"Name,Grade\nA,9\n", "Line 2: the field StudentID must have a value"},
        {"StudentID,Name,Grade\nS1,\"A\n\"\nS2,\"B,9\n",
         "Line 4: a quoted field is not closed up to the end of the file"},
        {"StudentID,Name\nS1,A,extra\n", "Line 2, column 3: the table Students has no field for this column"},
        {"StudentID,Name,State\nS1,A,Texas\n",
         "Line 2, column 3 (State): the value is longer than 2 characters"},
    };
    for (const Case& c : cases) {
        // Good rows stand before the bad one in most of these files, and they must be taken back
        // too. As no case leaves anything behind, the table needs no emptying between them.
        const ImportResult r = import("Students", c.file, u',', true);
        EXPECT_EQ(r.imported, 0) << c.file;
        // Stops the test here when there is no problem, since first() below needs a list with at
        // least one entry.
        ASSERT_FALSE(r.problems.isEmpty()) << c.file;
        EXPECT_EQ(r.problems.first().text(), c.problem);
        EXPECT_EQ(rows("SELECT * FROM Students"), before) << c.file;
    }
    EXPECT_EQ(import("Nowhere", "a\n", u',', false).problems.first().text(),
              "Error: table Nowhere not found.");
}

TEST_F(CsvImport, CheckListsEveryProblemAndWritesNothing) {
    const QByteArray file = "StudentID,Name,Grade,BirthDate\n"
                            "S1,A,9,2001-02-03\n"
                            "S2,B,ten,2001-02-30\n"
                            "S3,C,8,\n"
                            "S1,D,7,\n";
    const ImportResult r = import("Students", file, u',', true, formats("YMD"), true);
    EXPECT_EQ(
        problems(r),
        "Line 3, column 3 (Grade): \"ten\" is not a whole number\n"
        "Line 3, column 4 (BirthDate): \"2001-02-30\" is not a date\n"
        "Line 5, column 1 (StudentID): Key violation: table 'Students' already has a row with this key");
    EXPECT_EQ(r.accepted, 2);
    EXPECT_EQ(r.imported, 0);
    EXPECT_EQ(rows("SELECT count(*) FROM Students"), "0");

    const ImportResult clean = import("Students", "StudentID\nS1\nS2\n", u',', true, {}, true);
    EXPECT_TRUE(clean.ok());
    EXPECT_EQ(clean.accepted, 2);
    EXPECT_EQ(rows("SELECT count(*) FROM Students"), "0");
}

TEST_F(CsvImport, NamesTheUserGaveMustAllBeFields) {
    // The record is split without names, so "S1,A" stays a data row, and the names are set by hand
    // as if the user had chosen them.
    ImportSource source = ImportSourceFromRecords(SplitCsvRecords("S1,A\n", u','), false);
    source.names = QStringList{"StudentID", "Nmae"};
    // Makes an unknown name a problem. Without it, names that are not all fields would count as
    // captions and the columns would go by position.
    source.namesMustMatch = true;
    const ImportResult r = ImportIntoTable(*dm, "Students", source, {});
    EXPECT_EQ(problems(r), "Column 2: the table Students has no field Nmae");
    EXPECT_EQ(rows("SELECT count(*) FROM Students"), "0");
}

TEST_F(CsvImport, ColumnsGoByPositionUnlessEveryNameIsAField) {
    // Names that are not all fields are only captions; the columns go to the fields in table order.
    const ImportResult r = import("Buildings", "Code,Description\nMAIN,Main house\n", u',', true);
    EXPECT_EQ(problems(r), "");
    // One row only: the caption line was used up as names and not imported as a building.
    EXPECT_EQ(rows("SELECT * FROM Buildings"), "MAIN|Main house");
    // An empty line of cells is left out.
    EXPECT_TRUE(import("Buildings", "NORTH,North\n , \n", u',', false).ok());
    // MAIN from the first import and NORTH from the second; the line with blank cells added
    // nothing and raised no problem.
    EXPECT_EQ(rows("SELECT count(*) FROM Buildings"), "2");
}

TEST_F(CsvImport, SecretsNeverArriveInClear) {
    // The Security table's own rule hashes what is posted through its component.
    InstallSecurityRules();
    // The new data manager is made after the rules are installed, so that its tables come with
    // them. The old one is destroyed first, so the two never hold the folder at the same time.
    dm.reset();
    dm = std::make_unique<TDM>();
    dm->connectTo(folder.path());
    const ImportResult r = import("Security", "LoginID,Password\nS1,secret\n", u',', true);
    ASSERT_TRUE(r.ok()) << problems(r).toStdString();
    const QString stored = rows("SELECT Password FROM Security");
    // The stored text must be a hash and also fit the password that was in the file; looking for a
    // changed text alone would not show that the user can still log in.
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(PasswordMatches(stored, "secret"));

    const ImportResult card =
        import("AccountsReceivable", "StudentID,Amount,CardNumber\nS1,10,4111111111111111\n", u',', true);
    // A card number is refused, not stored masked, and the whole row goes with it: the student and
    // the amount are not added either.
    ASSERT_FALSE(card.ok());
    EXPECT_EQ(card.problems.first().column, 3);
    EXPECT_EQ(rows("SELECT count(*) FROM AccountsReceivable"), "0");
}

TEST_F(CsvImport, TheTablesRulesTellTheirWarningsAtTheEnd) {
    InstallClassRules();
    dm.reset();
    dm = std::make_unique<TDM>();
    dm->connectTo(folder.path());
    // The class already in room R1, which the warning about the imported NEW must name.
    addClass("OLD", "R1");
    // Forgets boxes that adding OLD may have raised, so the last check sees only those of the
    // import.
    prompts->clear();
    const ImportResult r =
        import("Classes", "Class,Room,Capacity,StartTime,EndTime,Days\nNEW,R1,10,9:30,9:45,Mo\n", u',', true);
    ASSERT_TRUE(r.ok()) << problems(r).toStdString();
    // The warning comes back in the result, where the caller can show it once at the end, and not
    // as a box in the middle of the import.
    ASSERT_EQ(r.notices.size(), 1);
    EXPECT_TRUE(r.notices.first().contains("OLD"));
    EXPECT_TRUE(prompts->boxes().isEmpty());
}
