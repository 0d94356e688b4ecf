/*
 * Checks the conversions between text and double: picking the first number out of free text,
 * lenient and strict parsing, and formatting with a dot. Malformed input gives 0 or a
 * ConversionError depending on the function, and the tables stream the input into the message so a
 * failing row can be found.
 */
#include "core/common/numbers.h"

#include "qtprinters.h"
#include <QLocale>

#include <gtest/gtest.h>

using namespace qv;

namespace {

TEST(ExtractNumber, TableWithDotAndComma) {
    const std::tuple<const char*, QChar, double> cases[] = {
        {"", u'.', 0},           {"none", u'.', 0},        {"  12.5 kg", u'.', 12.5}, {"-3.25x", u'.', -3.25},
        {"1.2.3", u'.', 1.2},    {"price: .5", u'.', 0.5}, {"7.", u'.', 7},           {"4-2", u'.', 4},
        {"12,5 kg", u',', 12.5}, {"1,2,3", u',', 1.2},     {"12.5", u',', 12},
    };
    for (const auto& [text, sep, value] : cases)
        EXPECT_DOUBLE_EQ(ExtractNumber(text, sep), value) << text;
}

TEST(ExtractNumber, OnlySignOrSeparatorIsAConversionError) {
    // A sign or separator starts a number even with no digit after it, so "x - y" and "a.b" throw,
    // while "none" in the table above gives 0.
    for (const char* text : {"-", "x - y", ".", "-.", "a.b"})
        EXPECT_THROW(ExtractNumber(text, u'.'), ConversionError) << text;
    EXPECT_THROW(ExtractNumber(",", u','), ConversionError);
}

TEST(StrToFloat, OrZeroAndDot) {
    EXPECT_DOUBLE_EQ(StrToFloatOrZero(" 1,5 ", u','), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatOrZero("1.5", u','), 0);
    EXPECT_DOUBLE_EQ(StrToFloatOrZero("1,5E2", u','), 150);
    EXPECT_DOUBLE_EQ(StrToFloatOrZero("abc", u'.'), 0);
    EXPECT_DOUBLE_EQ(StrToFloatOrZero("", u'.'), 0);
    EXPECT_DOUBLE_EQ(StrToFloatDot("6.044"), 6.044);
    EXPECT_DOUBLE_EQ(StrToFloatDot("-0.5"), -0.5);
    EXPECT_DOUBLE_EQ(StrToFloatDot("+2"), 2);
    EXPECT_DOUBLE_EQ(StrToFloatDot("1e3"), 1000);
    // Words that C parsers accept, "inf" and "nan", are refused, and so is "1e999", which is too
    // large for a double.
    for (const char* bad : {"", "6,044", "1.2.3", "abc", "1e", "--1", "inf", "nan", "1e999"})
        EXPECT_THROW(StrToFloatDot(bad), ConversionError) << bad;
}

TEST(FloatToStrDot, ShortestGeneralForm) {
    const std::pair<double, const char*> cases[] = {
        {6.044, "6.044"}, {0.1 + 0.2, "0.3"}, {-2.5, "-2.5"},  {100, "100"},
        {0, "0"},         {-0.0, "0"},        {1e20, "1e+20"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FloatToStrDot(value), QString(text));
}

TEST(FloatToStrDot, IgnoresTheDefaultLocale) {
    const QLocale saved;
    // German writes a decimal comma, so code that followed the default locale would give "6,044"
    // here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FloatToStrDot(6.044), "6.044");
    EXPECT_DOUBLE_EQ(StrToFloatDot("6.044"), 6.044);
    // The checks above are EXPECT, so a mismatch still reaches this line; an ASSERT would return
    // early and leave German set.
    QLocale::setDefault(saved);
}

} // namespace
