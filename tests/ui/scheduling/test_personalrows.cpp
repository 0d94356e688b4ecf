// An ordinary user's timetable: his own enrollments and any group's, never another student's,
// whatever the filter says (the student box, a hand-edited filter or the SQL filter box).
#include "filterschool.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/query.h"
#include "core/scheduling/filterchoices.h"
#include "core/scheduling/timetablebuilder.h"

using namespace qv;

namespace {

class PersonalRows : public qvtest::FilterSchool {
protected:
    // The classes the timetable selects for the filter, in key order; "refused" when the
    // selection cannot be run.
    QStringList shown(const QString& filterText, const QString& sqlFilter = {}) {
        filter().Filter = filterText;
        filter().SQLFilter = sqlFilter;
        try {
            const TimetableSelection s = TimetableSelectionSql(filter(), false);
            TQuery q(dm->DB, s.sql + " ORDER BY Classes.Class");
            for (const QVariant& v : s.binds)
                q.addBindValue(v);
            q.open();
            QStringList classes;
            for (const QVariantList& row : q.rows())
                classes << row[0].toString();
            return classes;
        } catch (const EngineError&) {
            return {"refused"};
        }
    }
};

} // namespace

TEST_F(PersonalRows, AnOrdinaryUsersFilterNeverReachesAnotherStudentsRows) {
    dm->DB.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES ('G1', 'Art')");
    dm->DB.exec("UPDATE Classes SET Room = 'R1' WHERE Class IN ('Art', 'Bio')");
    const QString s2 = "Class IN (SELECT Class FROM StudentClasses WHERE StudentID = 'S2')";
    // The administrator's view, as typed.
    EXPECT_EQ(shown(s2, s2), QStringList{"Art"});
    EXPECT_EQ(shown("StudentID = 'S2'"), QStringList{"Art"});

    logInAs("S1");
    const struct {
        const char* filter;
        QStringList classes;
    } cases[] = {
        {"StudentID = 'S1'", {"Bio", "Math"}},
        {"StudentID = 'S2'", {}},        // another student, typed into the student box
        {"StudentID = 'G1'", {"Art"}},   // a group is no one's personal record
        {"Room = 'R1'", {"Art", "Bio"}}, // classes are public
        {"", {"Art", "Bio", "Math", "O'Neil"}},
        // Typed conditions read only his own classes.
        {"1 = 1", {"Bio", "Math"}},
        {"Room = 'R1' AND 1 = 1", {"Bio"}},
        {"StudentID = 'S2'  OR 1 = 1", {"Bio", "Math"}},
        {"1=1) OR (1=1", {"refused"}},
        {"Class IN (SELECT Class FROM StudentClasses WHERE StudentID = 'S2')", {"refused"}},
        {"EXISTS (SELECT 1 FROM Security WHERE Password LIKE '$%')", {"refused"}},
        {"Class IN StudentClasses", {"refused"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.filter, c.filter), c.classes) << c.filter;

    // The filter dialog refuses such a condition before it is stored.
    EXPECT_TRUE(IsValidFilterSql(*dm, "Days LIKE '%Mo%'"));
    EXPECT_FALSE(IsValidFilterSql(*dm, s2));

    // Nobody logged in: no personal rows at all.
    logInAs("");
    EXPECT_EQ(shown("1 = 1", "1 = 1"), QStringList{});
    EXPECT_EQ(shown("StudentID = 'S1'"), QStringList{});
}
