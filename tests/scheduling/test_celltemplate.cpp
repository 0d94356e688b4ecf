/*
 * Checks the text that ExpandCellTemplate makes from a template and a class's values, and the way
 * CellTemplateLines splits such text. The tests start from the class built by algebra(), clear or
 * replace fields, and compare whole strings, so line breaks and spaces count too. The table in
 * Language pins the syntax: percent signs pair from left to right, and a brace group is kept or
 * dropped as a whole by its first field.
 */
#include "core/scheduling/celltemplate.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// The first line break stands outside the groups and stays. The second belongs to the room group
// and goes with it, so an empty room leaves no blank line before the notes.
const QString Default = QStringLiteral("%Class%\r\n{Rm: %Room%\r\n}{Notes: %Notes%}");

CellTemplateClass algebra() {
    CellTemplateClass c;
    c.cls = "ALG1";
    c.description = "Algebra I";
    c.room = "B12";
    c.instructor = "SMITH";
    return c;
}

} // namespace

TEST(CellTemplate, DefaultTemplateShowsClassAndRoomAndLeavesOutEmptyNotes) {
    EXPECT_EQ(ExpandCellTemplate(Default, algebra()), "Algebra I\r\nRm: B12\r\n");
    CellTemplateClass noRoom = algebra();
    noRoom.room.clear();
    noRoom.notes = "Bring a calculator";
    EXPECT_EQ(ExpandCellTemplate(Default, noRoom), "Algebra I\r\nNotes: Bring a calculator");
}

TEST(CellTemplate, Language) {
    CellTemplateClass c = algebra();
    // In "50% of %Room%" the first pair of percent signs encloses " of ", an unknown and so empty
    // field, which leaves "50" and "Room%".
    struct Case {
        const char* name;
        const char* tmpl;
        const char* expected;
    } cases[] = {
        {"fields", "%ClassID%/%Room%/%Instructor%", "ALG1/B12/SMITH"},
        {"names are case-sensitive", "[%room%][%CLASS%]", "[][]"},
        {"unknown field is empty", "a%Teacher%b", "ab"},
        {"percent without a closing one is text", "50% of", "50% of"},
        {"first percent pairs with the next one", "50% of %Room%", "50Room%"},
        {"brace without a closing one is text", "{Rm: %Room%", "{Rm: B12"},
        {"closing brace outside a group is text", "a}b", "a}b"},
        {"group without a field yields nothing", "x{just text}y", "xy"},
        {"group shows when its first field has a value", "{%Room% by %Notes%}", "B12 by "},
        {"group hides when its first field is empty", "{%Notes% in %Room%}", ""},
        {"groups do not nest", "{a {b %Room%}c}", "a {b B12c}"},
        {"percent without a closing one inside a group is text", "{%Room% 5%}", "B12 5%"},
        {"field name may hold a brace", "%Ro{om%}", "}"},
        {"empty name is a field", "a%%b", "ab"},
        {"empty template", "", ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ExpandCellTemplate(QString::fromUtf8(k.tmpl), c), QString::fromUtf8(k.expected)) << k.name;
}

TEST(CellTemplate, ClassFallsBackToTheKeyWithoutDescription) {
    CellTemplateClass c = algebra();
    c.description.clear();
    EXPECT_EQ(ExpandCellTemplate("%Class%", c), "ALG1");
}

TEST(CellTemplate, ValuesAreInsertedLiterally) {
    CellTemplateClass c = algebra();
    // Inserted values must not be scanned again: a second pass would turn the room value {%Class%}
    // into "Algebra I".
    c.notes = "see %Room% {x} 100%";
    c.room = "{%Class%}";
    EXPECT_EQ(ExpandCellTemplate("{N: %Notes%} R: %Room%", c), "N: see %Room% {x} 100% R: {%Class%}");
}

TEST(CellTemplate, LinesSplitAtAnyBreakAndAFinalBreakAddsNoLine) {
    EXPECT_EQ(CellTemplateLines("a\r\nb\r\n"), QStringList({"a", "b"}));
    EXPECT_EQ(CellTemplateLines("a\nb\rc"), QStringList({"a", "b", "c"}));
    // A CR LF pair is one break, so two pairs in a row give exactly one empty line.
    EXPECT_EQ(CellTemplateLines("a\r\n\r\nb"), QStringList({"a", "", "b"}));
    EXPECT_TRUE(CellTemplateLines("").isEmpty());
}
