/*
 * Compares two ways of splitting comma-separated text, each with a table of inputs and expected
 * lists. SplitCommaText also ends an item at blanks and control characters, so "Mo We" gives two
 * items; SplitCommaFields splits only at commas and trims, so "Art Design" stays whole. Both
 * honour quotes, with a doubled quote standing for one, and keep the empty item after a trailing
 * comma.
 */
#include "core/common/commatext.h"

#include <gtest/gtest.h>

using qv::SplitCommaFields;
using qv::SplitCommaText;

TEST(SplitCommaText, Table) {
    const struct {
        const char* text;
        QStringList items;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"Mo", {"Mo"}},
        {"Mo,We", {"Mo", "We"}},
        {"Mo, We", {"Mo", "We"}},
        {" Mo We ", {"Mo", "We"}},
        {"Mo,,We", {"Mo", "", "We"}},
        {"Mo,", {"Mo", ""}},
        {",Mo", {"", "Mo"}},
        {"\"Mo We\",Fr", {"Mo We", "Fr"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"mo,TU", {"mo", "TU"}},
        {"Mo\tTu\nWe", {"Mo", "Tu", "We"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitCommaText(QString::fromUtf8(c.text)), c.items);
    }
}

TEST(SplitCommaText, ControlCharactersEndItemsWithoutStalling) {
    // The NUL is joined on as a QChar because a plain C string would end there.
    const QString text = QStringLiteral("Mo") + QChar(0) + QStringLiteral("Tu");
    EXPECT_EQ(SplitCommaText(text), (QStringList{"Mo", "Tu"}));
}

TEST(SplitCommaFields, Table) {
    const struct {
        const char* text;
        QStringList fields;
    } cases[] = {
        {"", {}},
        {"Math", {"Math"}},
        {"Math, Art Design ,Bio", {"Math", "Art Design", "Bio"}},
        {" \"Art, Design\" ,Bio", {"Art, Design", "Bio"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"Math,,", {"Math", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitCommaFields(QString::fromUtf8(c.text)), c.fields);
    }
}
