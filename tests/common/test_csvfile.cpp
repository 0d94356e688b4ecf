// Reading delimited files as spreadsheets write them.
#include "core/common/csvfile.h"
#include "tempfolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

QString joined(const QList<CsvRecord>& records) {
    QStringList out;
    for (const CsvRecord& r : records)
        out << QString::number(r.line) + QLatin1Char(':') + r.fields.join(QLatin1Char('|'));
    return out.join(QLatin1Char('/'));
}

} // namespace

TEST(CsvFile, SplitsRecordsKeepingTheirFileLines) {
    struct Case {
        const char* text;
        char delimiter;
        const char* records;
    } cases[] = {
        {"a,b\r\nc,d\r\n", ',', "1:a|b/2:c|d"},
        {"a;b\n\n  c ; d \n", ';', "1:a|b/3:c|d"}, // an empty line gives nothing; blanks trimmed
        {"\"x,y\",\"say \"\"hi\"\"\"\nz,w", ',',
         "1:x,y|say \"hi\"/2:z|w"}, // delimiter and quotes inside quotes
        {"1,\"two\r\nlines\",3\r\n4,5,6", ',', "1:1|two\nlines|3/3:4|5|6"}, // a line break inside quotes
        {"a\tb,c\n", '\t', "1:a|b,c"},
        {"a b  c\r", ' ', "1:a|b||c"},
        {"a,,\n", ',', "1:a||"},
        {"  \"q\" ,r", ',', "1:q|r"},
        {"a\"b,c", ',', "1:a\"b|c"}, // a quote inside a field is a character
    };
    for (const Case& c : cases)
        EXPECT_EQ(joined(SplitCsvRecords(QString::fromUtf8(c.text), QChar(c.delimiter))),
                  QString::fromUtf8(c.records))
            << c.text;
}

TEST(CsvFile, AQuoteLeftOpenIsTheProblemOfItsRecord) {
    const QList<CsvRecord> r = SplitCsvRecords(QStringLiteral("a,b\nc,\"d\ne,f\n"), u',');
    // The open quote takes in everything up to the end of the text, so "e,f" does not become a
    // third record. The record before it stays usable.
    ASSERT_EQ(r.size(), 2);
    EXPECT_TRUE(r[0].problem.isEmpty());
    EXPECT_EQ(r[1].line, 2);
    EXPECT_FALSE(r[1].problem.isEmpty());
}

TEST(CsvFile, DecodesUtf8WithOrWithoutMarkElseWindows1252) {
    QString enc;
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB\xBFM\xC3\xBCller"), &enc), QStringLiteral("Müller"));
    EXPECT_EQ(enc, "UTF-8");
    EXPECT_EQ(DecodeText(QByteArray("M\xC3\xBCller"), &enc), QStringLiteral("Müller"));
    // The byte FC cannot begin a UTF-8 sequence, so the whole text is read as Windows-1252. Bytes
    // 80, 93, 94 and 96 tell that code page from Latin-1, where they are control characters.
    EXPECT_EQ(DecodeText(QByteArray("M\xFCller \x96 \x80 \x93q\x94 Jos\xE9"), &enc),
              QString::fromUtf8("Müller – € “q” José"));
    EXPECT_EQ(enc, "Windows-1252");
}

TEST(CsvFile, ReadsFilesAndRefusesWhatIsNotText) {
    qvtest::TempFolder folder;
    // Returns the path, so the call can stand inside an expectation; the file is closed by the
    // time the path is used.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return folder.file(name);
    };
    EXPECT_EQ(ReadTextFile(write("a.csv", "x;\xE9")).text, QString::fromUtf8("x;é"));
    // The same bytes as above, but with false the fallback to Windows-1252 is off and they are
    // refused.
    EXPECT_TRUE(ReadTextFile(write("b.csv", "x;\xE9"), false).error.endsWith("is not a text file"));
    // The length is given because the constructor would otherwise stop at the NUL, which is the
    // byte that makes this no text file.
    EXPECT_TRUE(ReadTextFile(write("c.csv", QByteArray("a\0b", 3))).error.endsWith("is not a text file"));
    EXPECT_TRUE(ReadTextFile(folder.file("missing.csv")).error.startsWith("cannot read"));
}

TEST(CsvFile, ProposesTheDelimiter) {
    // Where several candidates occur, tab and semicolon each win over the comma, and the comma
    // over the blank. Text with none of them gives a null character.
    EXPECT_EQ(ProposeDelimiter("a,b\tc"), u'\t');
    EXPECT_EQ(ProposeDelimiter("a,b;c"), u';');
    EXPECT_EQ(ProposeDelimiter("a b,c"), u',');
    EXPECT_EQ(ProposeDelimiter("a b"), u' ');
    EXPECT_TRUE(ProposeDelimiter("abc").isNull());
}
