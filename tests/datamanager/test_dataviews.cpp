// The data manager's description of its list and form pages, its captions, and its secret fields.
#include "configscope.h"
#include "core/datamanager/dataviews.h"
#include "core/datamanager/secretfields.h"
#include "core/datastore/schema.h"

#include <gtest/gtest.h>

using namespace qv;

// Pages name their tables and fields by text, which the compiler cannot check. This walks every
// page and looks each name up in the schema, so a misspelled or renamed field fails here.
TEST(DataViews, EveryPageFieldAndLookupIsInTheSchema) {
    EXPECT_EQ(DataViewEntries().size(), 24);
    EXPECT_EQ(FormPages().size(), 20);
    for (const FormPageDef& page : FormPages()) {
        const TableDef* table = FindTableDef(page.table);
        // Must stop the test on null, because table is used for each field below.
        ASSERT_NE(table, nullptr) << page.table.toStdString();
        EXPECT_GE(DataViewIndexOf(page.table), 0) << page.table.toStdString();
        for (const FormField& f : page.fields) {
            EXPECT_NE(table->field(f.field), nullptr)
                << page.table.toStdString() << "." << f.field.toStdString();
            // The lookup table, key and shown columns are checked for lookup fields alone; other
            // kinds are done at this point.
            if (f.kind != FormFieldKind::Lookup) continue;
            const TableDef* lookup = FindTableDef(f.lookupTable);
            ASSERT_NE(lookup, nullptr) << f.lookupTable.toStdString();
            EXPECT_NE(lookup->field(f.lookupKey), nullptr) << f.lookupKey.toStdString();
            for (const QString& shown : f.lookupShow)
                EXPECT_NE(lookup->field(shown), nullptr) << shown.toStdString();
        }
        for (const QString& t : page.lookupTables)
            EXPECT_NE(FindTableDef(t), nullptr) << t.toStdString();
    }
}

TEST(DataViews, CaptionsFollowTheRenamedTerms) {
    qvtest::ConfigScope config;
    EXPECT_EQ(ListCaption("Classes"), "Classes");
    EXPECT_EQ(ListCaption("StudentClasses"), "Student Classes");
    // An empty table name stands for the result of an SQL file.
    EXPECT_EQ(ListCaption(""), "SQL File");
    config->ClassTerm = "Course";
    config->StudentTerm = "Pupil";
    config->InstructorTerm = "Teacher";
    config->RoomTerm = "Space";
    config->TermTerm = "Semester";
    EXPECT_EQ(ListCaption("Classes"), "Courses");
    EXPECT_EQ(ListCaption("Instructors"), "Teachers");
    EXPECT_EQ(ListCaption("Terms"), "Semesters");
    EXPECT_EQ(ListCaption("StudentHealth"), "Pupil Health");
    // The list caption above became "Semesters", but the form page keeps "Terms". The ClassTypes
    // page does follow its renamed term.
    EXPECT_EQ(PageCaption(*FormPageFor("Terms")), "Terms");
    EXPECT_EQ(PageCaption(*FormPageFor("ClassTypes")), "Course Types");
    // Gives an empty text when the page has no such field, so a wrong name fails the comparison.
    // The table itself must have a form page.
    const auto label = [](const char* table, const char* field) {
        for (const FormField& f : FormPageFor(table)->fields)
            if (f.field == field) return FieldLabel(f);
        return QString();
    };
    EXPECT_EQ(label("Rooms", "RoomID"), "Space:");
    EXPECT_EQ(label("Instructors", "InstructorID"), "Teacher ID:");
    EXPECT_EQ(label("GradeBook", "ClassID"), "Class:"); // only two pages rename "Class:"
    EXPECT_EQ(label("AccountsReceivable", "StudentID"), "Student ID:");
}

TEST(DataViews, DaysAndListValues) {
    // Days come out in the order of the week, and a day is found even inside other text, as Fr in
    // "xFr".
    EXPECT_EQ(DaysInText("We,Mo,xFr"), (QStringList{"Mo", "We", "Fr"}));
    EXPECT_EQ(JoinDays({"Fr", "Mo", "We", "Mo"}), "Mo,We,Fr");
    // The order is that of the allowed values, not of the text; spaces are trimmed, and X is
    // dropped because it is not allowed.
    EXPECT_EQ(ValuesInList(" ALG1, GEOM ,X", {"GEOM", "ALG1", "BIO"}), (QStringList{"GEOM", "ALG1"}));
    int r = 0, g = 0, b = 0;
    // Goes there and back: 1, 2, 3 is packed as 0x030201 and must come apart in the same order.
    RgbFromColorValue(ColorValueFromRgb(1, 2, 3), &r, &g, &b);
    EXPECT_EQ(ColorValueFromRgb(0xff, 0, 0), 0x0000ff); // Windows colours are 0x00BBGGRR
    EXPECT_EQ((QList<int>{r, g, b}), (QList<int>{1, 2, 3}));
}

TEST(SecretFields, PasswordsAndCardFieldsAreMasked) {
    EXPECT_EQ(SecretFieldKind("Security", "Password"), SecretKind::Password);
    EXPECT_EQ(SecretFieldKind("AccountsReceivable", "CardNumber"), SecretKind::ProtectedCard);
    EXPECT_EQ(SecretFieldKind("AccountsReceivable", "CardExpireDate"), SecretKind::None);
    EXPECT_EQ(SecretDisplayText("anything"), "********");
    // An empty value is shown empty, so the user can see that nothing is stored.
    EXPECT_EQ(SecretDisplayText(""), "");
}
