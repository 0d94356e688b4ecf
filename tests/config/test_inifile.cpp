/*
 * Pins down how IniFile reads and edits an INI on disk: lookups with defaults, number parsing,
 * line-preserving writes, text encoding and failures. The tests prepare exact bytes with
 * writeText, act through an IniFile, then compare the raw bytes from readText or open a second
 * IniFile on the same path. That second object matters, because it shows what reached the disk and
 * not just what the first one holds in memory.
 */
#include "core/config/inifile.h"
#include "tempfolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Replaces the whole file, and without the Text flag no line ending is translated, so CRLF and
// byte order marks arrive exactly as given.
void writeText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that can't be opened reads as empty, so comparing with non-empty text fails for it too.
QByteArray readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(IniFile, MissingFileSectionOrKeyGivesTheDefault) {
    qvtest::TempFolder dir;
    const IniFile none(dir.file("absent.ini"));
    EXPECT_EQ(none.readString("Options", "FontName", "Tahoma"), "Tahoma");
    EXPECT_EQ(none.readInteger("Options", "FontSize", 8), 8);
    EXPECT_TRUE(none.readBool("Options", "ShowSplash", true));
    EXPECT_FALSE(QFile::exists(dir.file("absent.ini")));

    writeText(dir.file("a.ini"), "[Options]\nFontName=Arial\n");
    const IniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.readString("Options", "FontSize", "8"), "8");
    // FontName exists, but under [Options]: a lookup must not fall through to another section.
    EXPECT_EQ(ini.readString("Mail", "FontName", "x"), "x");
    EXPECT_TRUE(ini.sectionExists("options"));
    EXPECT_FALSE(ini.valueExists("Options", "FontSize"));
}

TEST(IniFile, SectionAndKeyNamesIgnoreCaseAndValuesAreTrimmed) {
    qvtest::TempFolder dir;
    writeText(dir.file("a.ini"),
              "; a comment\n[Options]\n  FontName =  Arial Narrow  \n[MailOptions]\nHostAddress=smtp\n");
    IniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.readString("OPTIONS", "fontname"), "Arial Narrow");
    EXPECT_EQ(ini.readString("mailoptions", "HOSTADDRESS"), "smtp");
    ini.writeString("options", "FONTNAME", "Verdana");
    // One key, not two: the write found the existing line regardless of case and replaced it,
    // taking over the caller's spelling of the name.
    EXPECT_EQ(IniFile(dir.file("a.ini")).keys("Options"), QStringList{"FONTNAME"});
    EXPECT_EQ(IniFile(dir.file("a.ini")).readString("Options", "FontName"), "Verdana");
}

TEST(IniFile, IntegersAndBooleans) {
    struct Case {
        const char* text;
        int integer;  // read with default -7
        bool boolean; // read with default true
    };
    // A nonzero integer is true, zero is false, and text that is no whole integer gives the
    // default. Hex may start with 0x or $ and wraps to a signed 32-bit value: $80000008 is
    // 2147483656, less 4294967296 gives -2147483640.
    const Case cases[] = {
        {"1", 1, true},
        {"0", 0, false},
        {"2", 2, true},
        {"-1", -1, true},
        {" 0 ", 0, false},
        {"", -7, true},
        {"yes", -7, true},
        {"true", -7, true},
        {"0x10", 16, true},
        {"$FF", 255, true},
        {"-2147483640", -2147483640, true},
        {"$80000008", -2147483640, true},
        {"1.5", -7, true},
        {"12abc", -7, true},
    };
    qvtest::TempFolder dir;
    QByteArray text = "[S]\n";
    // Keys are named by row, so " 0 " in row 4 becomes k4. Inserting a row shifts the names after
    // it, including the k7 used below.
    for (int i = 0; i < int(std::size(cases)); ++i)
        text += "k" + QByteArray::number(i) + "=" + cases[i].text + "\n";
    writeText(dir.file("a.ini"), text);
    const IniFile ini(dir.file("a.ini"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString key = "k" + QString::number(i);
        EXPECT_EQ(ini.readInteger("S", key, -7), cases[i].integer) << cases[i].text;
        EXPECT_EQ(ini.readBool("S", key, true), cases[i].boolean) << cases[i].text;
    }
    // With a false default, text that is no integer stays false.
    EXPECT_FALSE(ini.readBool("S", "k7", false));

    IniFile out(dir.file("b.ini"));
    out.writeBool("S", "on", true);
    out.writeBool("S", "off", false);
    out.writeInteger("S", "n", -42);
    EXPECT_EQ(readText(dir.file("b.ini")), "[S]\non=1\noff=0\nn=-42\n");
}

TEST(IniFile, WritesKeepEveryOtherLine) {
    qvtest::TempFolder dir;
    const QByteArray original = "; Quorvin settings\n"
                                "[Options]\n"
                                "FontName=Arial\n"
                                "; keep me\n"
                                "FontSize=9\n"
                                "\n"
                                "[Scheduler]\n"
                                "Interval=15\n"
                                "Custom=kept\n";
    writeText(dir.file("a.ini"), original);
    IniFile ini(dir.file("a.ini"));
    ini.writeString("Options", "FontName", "Verdana");  // in place
    ini.writeString("Options", "Language", "French");   // new key: end of its section
    ini.writeString("MailOptions", "HostAddress", "x"); // new section: end of file
    // Language lands before the blank line that closes [Options], not after it, and the new
    // section gets a blank line of its own in front.
    EXPECT_EQ(readText(dir.file("a.ini")), "; Quorvin settings\n"
                                           "[Options]\n"
                                           "FontName=Verdana\n"
                                           "; keep me\n"
                                           "FontSize=9\n"
                                           "Language=French\n"
                                           "\n"
                                           "[Scheduler]\n"
                                           "Interval=15\n"
                                           "Custom=kept\n"
                                           "\n"
                                           "[MailOptions]\n"
                                           "HostAddress=x\n");
    ini.deleteKey("Options", "fontsize");
    // Deleting an absent key must neither throw nor alter the file.
    ini.deleteKey("Options", "NotThere");
    // Takes the header, all its keys and one of the two surrounding blank lines, so the remaining
    // sections stay one blank line apart.
    ini.eraseSection("scheduler");
    EXPECT_EQ(readText(dir.file("a.ini")), "; Quorvin settings\n"
                                           "[Options]\n"
                                           "FontName=Verdana\n"
                                           "; keep me\n"
                                           "Language=French\n"
                                           "\n"
                                           "[MailOptions]\n"
                                           "HostAddress=x\n");
    // Only the INI itself is in the folder: no temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ini"});
}

TEST(IniFile, EveryWriteGoesStraightToTheFileAndMergesWithIt) {
    qvtest::TempFolder dir;
    IniFile first(dir.file("a.ini"));
    first.writeString("Options", "A", "1");
    IniFile second(dir.file("a.ini"));
    EXPECT_EQ(second.readString("Options", "A"), "1");
    second.writeString("Options", "B", "2");
    // The first object's write keeps what the second wrote in between.
    first.writeString("Options", "C", "3");
    const IniFile check(dir.file("a.ini"));
    // When first writes C, it had last seen only A. B survives because the write starts from the
    // file's current content, not from that older state.
    EXPECT_EQ(check.keys("Options"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(first.readString("Options", "B"), "2");
}

TEST(IniFile, KeepsLineEndingsByteOrderMarkAndUnicode) {
    qvtest::TempFolder dir;
    writeText(dir.file("crlf.ini"), "\xEF\xBB\xBF[Options]\r\nFontName=Arial\r\n");
    IniFile crlf(dir.file("crlf.ini"));
    crlf.writeString("Options", "StudentTerm", QString::fromUtf8("Schüler 学生"));
    // The added line takes the file's own CRLF ending, and the mark stays at the start, once.
    EXPECT_EQ(readText(dir.file("crlf.ini")),
              QByteArray("\xEF\xBB\xBF[Options]\r\nFontName=Arial\r\nStudentTerm=") +
                  QString::fromUtf8("Schüler 学生").toUtf8() + "\r\n");
    EXPECT_EQ(IniFile(dir.file("crlf.ini")).readString("options", "studentterm"),
              QString::fromUtf8("Schüler 学生"));

    // Older files in a single-byte code page still read.
    writeText(dir.file("latin1.ini"), "[Options]\nStudentTerm=Sch\xFCler\n");
    EXPECT_EQ(IniFile(dir.file("latin1.ini")).readString("Options", "StudentTerm"),
              QString::fromUtf8("Schüler"));
}

TEST(IniFile, WriteFailuresThrowAndLeaveFileAndObjectAsTheyWere) {
    qvtest::TempFolder dir;
    writeText(dir.file("afile"), "not a folder");
    QDir().mkpath(dir.file("afolder.ini"));
    const QString badPaths[] = {dir.file("missing/Quorvin.Ini"), dir.file("afile/Quorvin.Ini")};
    for (const QString& path : badPaths) {
        // Opening succeeds even though the folder is unusable, as an absent file counts as empty;
        // only the write throws.
        IniFile ini(path);
        EXPECT_THROW(ini.writeString("Options", "A", "1"), IniError) << path.toStdString();
        // The failed value must not linger in memory, or the object would report a setting the
        // disk lacks.
        EXPECT_FALSE(ini.valueExists("Options", "A"));
        EXPECT_FALSE(QFile::exists(path));
    }
    // A folder where the file should be: neither read nor write works.
    EXPECT_THROW(IniFile(dir.file("afolder.ini")), IniError);

    // EXPECT_THROW gives no access to the exception, so its text needs a catch; the loop above
    // already checks that this path throws.
    try {
        IniFile(dir.file("missing/Quorvin.Ini")).writeString("Options", "A", "1");
    } catch (const IniError& e) {
        EXPECT_TRUE(e.message().startsWith("Unable to write to " + dir.file("missing/Quorvin.Ini")))
            << e.message().toStdString();
    }
}

TEST(IniFile, ValuesCannotChangeTheFileStructure) {
    qvtest::TempFolder dir;
    writeText(dir.file("a.ini"), "[Options]\nA=1\n");
    IniFile ini(dir.file("a.ini"));
    EXPECT_THROW(ini.writeString("Options", "A", "2\n[Options]\nB=3"), IniError);
    EXPECT_THROW(ini.writeString("Options", "A", "2\r3"), IniError);
    // Written out, this would read back as key A with value B=1, and the ;x below would turn into
    // a comment line.
    EXPECT_THROW(ini.writeString("Options", "A=B", "1"), IniError);
    EXPECT_THROW(ini.writeString("Options", "", "1"), IniError);
    EXPECT_THROW(ini.writeString("Options", ";x", "1"), IniError);
    EXPECT_EQ(readText(dir.file("a.ini")), "[Options]\nA=1\n");
    EXPECT_EQ(ini.readString("Options", "A"), "1");
    // An equals sign inside a value is fine: the first one parts key and value.
    ini.writeString("Options", "Filter", "Room = 'A=1'");
    EXPECT_EQ(IniFile(dir.file("a.ini")).readString("Options", "Filter"), "Room = 'A=1'");
}
