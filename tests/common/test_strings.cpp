/*
 * Checks the text helpers: delimited fields, CSV lines, searching and replacing, joining, word and
 * number extraction, and line clean-up. Most tests are tables of input and expected output, and
 * they fix the edge cases where similar helpers differ. Field indexes count from 0, whereas text
 * positions count from 1 and use 0 for "not found". Results are compared as whole strings or
 * lists, so spaces, quotes and line ends matter.
 */
#include "core/common/strings.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

struct FieldCase {
    const char* text;
    int index;
    const char* expected;
};

TEST(GetField, QuoteAwareTable) {
    const FieldCase cases[] = {
        {"a,\"b,c\",d", 0, "a"},
        {"a,\"b,c\",d", 1, "b,c"}, // delimiter inside quotes, quotes removed
        {"a,\"b,c\",d", 2, "d"},
        {"a,\"b,c\",d", 3, ""},   // beyond the last field
        {"a, \"b\"", 1, "\"b\""}, // quotes are removed before trimming, so these stay
        {"a,b\"\"c", 1, "b\"c"},  // doubled quote outside a quoted field
        {"\"say \"\"hi\"\"\",x", 0, "say \"hi\""},
        {"\"\",x", 0, ""},
        {"  padded\t ,x", 0, "padded"},
        {"", 0, ""},
        {"a,,c", 1, ""},
        {"Su,Mo,Tu", 2, "Tu"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetField(c.text, u',', c.index), QString(c.expected)) << c.text << " #" << c.index;
    EXPECT_EQ(GetField("x\ty\tz", u'\t', 1), "y");
}

TEST(CountFields, Table) {
    // Empty text has no fields, but each delimiter outside quotes adds one, so "," has two. An
    // unterminated quote swallows the commas after it, which leaves one field in "\"a,b,c".
    const std::pair<const char*, int> cases[] = {
        {"", 0},  {"a", 1},       {"a,\"b,c\",d", 3},          {"a,", 2},
        {",", 2}, {"\"a,b,c", 1}, {"Su,Mo,Tu,We,Th,Fr,Sa", 7},
    };
    for (const auto& [text, n] : cases)
        EXPECT_EQ(CountFields(text, u','), n) << text;
}

TEST(ParseCsvLine, StateMachineTable) {
    // Unlike GetField, the parser keeps spaces around unquoted values. An empty line adds nothing
    // at all, while a line of one comma adds two empty values.
    const std::pair<const char*, QStringList> cases[] = {
        {"a,\"b,c\",d", {"a", "b,c", "d"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"a\"\"b\",c", {"a\"b", "c"}},
        {"a,b,", {"a", "b", ""}},
        {"a,,c", {"a", "", "c"}},
        {"a,,", {"a", "", ""}}, // the trailing comma yields a last empty value
        {",", {"", ""}},
        {",a", {"", "a"}},
        {"", {}},
        {"x", {"x"}},
        {" a , b ", {" a ", " b "}}, // values are not trimmed
        {"\"q\"", {"q"}},
        {"\"q\",", {"q", ""}},
        {"a,\"unterminated", {"a"}}, // an unterminated quote delivers nothing
        {"\"a\" ,b", {"a", "b"}},    // text after the closing quote is ignored, the field kept
        {"\"a\"x", {"a"}},
        {"\"\",\"\"", {"", ""}},
    };
    for (const auto& [line, expected] : cases) {
        QStringList list;
        ParseCsvLine(line, list);
        EXPECT_EQ(list, expected) << line;
    }
    // Values are appended to the list, so a caller that reuses a list must clear it first.
    QStringList list{"kept"};
    ParseCsvLine("1,2", list);
    EXPECT_EQ(list, QStringList({"kept", "1", "2"}));
}

TEST(ReplaceField, Table) {
    struct C {
        const char* text;
        const char* value;
        int index;
        const char* expected;
    };
    // An index beyond the last field puts the value at the end without adding delimiters: index 5
    // in "a,b" gives "a,bX". Index 2 in "a,b," is still a real, empty field.
    const C cases[] = {
        {"a,b,c", "X", 0, "X,b,c"}, {"a,b,c", "X", 1, "a,X,c"}, {"a,b,c", "X", 2, "a,b,X"},
        {"a,b,", "X", 2, "a,b,X"},  {"a,b", "X", 5, "a,bX"},    {"", "X", 0, "X"},
        {"a,,c", "X", 1, "a,X,c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceField(c.text, c.value, u',', c.index), QString(c.expected)) << c.text;
}

TEST(GetBetween, Table) {
    EXPECT_EQ(GetBetween(u'%', u'%', "%Class%"), "Class");
    // With the same character on both sides, the single mark is taken as the opening one and no
    // closing one follows, so nothing is found.
    EXPECT_EQ(GetBetween(u'%', u'%', "Only at end%"), "");
    EXPECT_EQ(GetBetween(u'{', u'}', "x {Room} y {Time}"), "Room");
    EXPECT_EQ(GetBetween(u'{', u'}', "no open}"), "");
    EXPECT_EQ(GetBetween(u'{', u'}', "{no close"), "");
    EXPECT_EQ(GetBetween(u'{', u'}', "{}"), "");
}

TEST(TextSearch, ContainsPosFromReplaceDelete) {
    EXPECT_TRUE(Contains("Mo", "Su,Mo,Tu"));
    EXPECT_FALSE(Contains("mo", "Su,Mo,Tu"));
    // An empty search text is never found here, although QString::contains would report it.
    EXPECT_FALSE(Contains("", "abc"));
    // In "abcb" the letter b stands at positions 2 and 4. The start position is included in the
    // search, 0 acts like 1, and a start past the end gives 0.
    EXPECT_EQ(PosFrom("b", "abcb", 0), 2);
    EXPECT_EQ(PosFrom("b", "abcb", 1), 2);
    EXPECT_EQ(PosFrom("b", "abcb", 3), 4);
    EXPECT_EQ(PosFrom("b", "abcb", 5), 0);
    EXPECT_EQ(PosFrom("x", "abcb", 1), 0);
    EXPECT_EQ(ReplaceTextNoCase("Hello hello", "HELLO", "Bye", 1), "Bye hello");
    // The last argument selects which match is replaced, not how many: with 2 the first "Hello"
    // stays.
    EXPECT_EQ(ReplaceTextNoCase("Hello hello", "HELLO", "Bye", 2), "Hello Bye");
    EXPECT_EQ(ReplaceTextNoCase("Hello", "xyz", "Bye", 1), "Hello");
    EXPECT_EQ(DeleteFirst("a-b-c", "-"), "ab-c");
    EXPECT_EQ(DeleteFirst("abc", "x"), "abc");
}

TEST(TextJoin, JoinNonEmptyAndAppendWithChar) {
    EXPECT_EQ(JoinNonEmpty("a", ", ", "b"), "a, b");
    EXPECT_EQ(JoinNonEmpty("", ", ", "b"), "b");
    EXPECT_EQ(JoinNonEmpty("a", ", ", ""), "a");
    EXPECT_EQ(AppendWithChar("a", "b", u'\t'), "a\tb");
    EXPECT_EQ(AppendWithChar("", "b", u'\t'), "b");
    // The separator is added even before an empty second part, whereas JoinNonEmpty leaves it out.
    // Only an empty first part suppresses it.
    EXPECT_EQ(AppendWithChar("a", "", u'\t'), "a\t");
}

TEST(NextWord, Table) {
    // The start position counts from 1, so 4 in "one two" is the space, which is skipped before
    // the word is read.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"one two", 1, "one"}, {"one two", 4, "two"}, {"one  x", 4, "x"}, // one-letter last word
        {"one", 4, ""},        {"one   ", 4, ""},     {"\t\r\nword\tz", 1, "word"},
    };
    for (const auto& [text, start, expected] : cases)
        EXPECT_EQ(NextWord(text, start), QString(expected)) << text;
}

TEST(CharClasses, BlankAndDigits) {
    EXPECT_TRUE(IsBlank(""));
    // Control characters such as \x01 count as blank along with spaces and line ends.
    EXPECT_TRUE(IsBlank(" \t\r\n\x01"));
    EXPECT_FALSE(IsBlank(" a "));
    EXPECT_TRUE(IsDigitChar(u'0'));
    EXPECT_TRUE(IsDigitChar(u'9'));
    EXPECT_FALSE(IsDigitChar(u'a'));
    EXPECT_FALSE(IsDigitChar(QChar(0x0663))); // Arabic-Indic three is not "0".."9"
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_FALSE(IsAllDigits("-1"));
}

TEST(ExtractInteger, Table) {
    // A minus counts only directly before a digit. Followed by a space it is passed over, so "- 5"
    // gives 5 and "abc - def 7" gives 7; followed by another character it ends the search with 0,
    // as in "-x5" and "--5".
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"abc", 0},
        {"Room 12", 12},
        {"12abc34", 12},
        {"-5 apples", -5},
        {"x-5", -5},
        {"- 5", 5},
        {"-", 0},
        {"-x5", 0},
        {"5-3", 5},
        {"--5", 0},
        {"abc - def 7", 7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT_MIN},
    };
    for (const auto& [text, n] : cases)
        EXPECT_EQ(ExtractInteger(text), n) << text;
    // This is one more than the largest int; overflow must throw and not wrap to a negative
    // number.
    EXPECT_THROW(ExtractInteger("2147483648"), ConversionError);
    EXPECT_THROW(ExtractInteger("id 99999999999"), ConversionError);
}

TEST(RemoveEmptyLines, Table) {
    // The three kinds of line end all become \r\n, and the last line gets one even if the input
    // had none.
    EXPECT_EQ(RemoveEmptyLines("a\r\n\r\nb\n\nc\rd"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(RemoveEmptyLines("a\n  \nb"), "a\r\n  \r\nb\r\n"); // lines of spaces stay
    EXPECT_EQ(RemoveEmptyLines(""), "");
    EXPECT_EQ(RemoveEmptyLines("\r\n\n"), "");
}

TEST(RightStr, Table) {
    EXPECT_EQ(RightStr("abcdef", 2), "ef");
    EXPECT_EQ(RightStr("abc", 5), "abc");
    EXPECT_EQ(RightStr("abc", 0), "");
    EXPECT_EQ(RightStr("abc", -1), "");
}

} // namespace
