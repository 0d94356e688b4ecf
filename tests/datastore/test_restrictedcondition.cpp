// The conditions a user who may read only some rows may type: columns, literals, operators and a
// few functions, nothing that reaches another table.
#include "core/datastore/sqlconditions.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace qv;

TEST(RestrictedCondition, OnlyColumnsLiteralsOperatorsAndAFewFunctions) {
    const QStringList columns{"Class", "Room", "Term", "Days", "StudentID", "Capacity"};
    const char* allowed[] = {
        "Room = 'B12'",
        "UPPER(Term) = 'FALL' AND Days LIKE '%Mo%'",
        "Capacity BETWEEN 10 AND 2.5e1 OR \"Room\" IS NOT NULL",
        "Class NOT IN ('A', 'B') -- my classes\n",
        "class = 'it''s SELECT * FROM Security' /* a note */",
        "CASE WHEN Capacity > 5 THEN 1 ELSE 0 END = 1",
        "",
    };
    for (const char* c : allowed)
        EXPECT_EQ(RestrictedConditionProblem(c, columns), "") << c;
    const char* refused[] = {
        "Class IN (SELECT Class FROM StudentClasses WHERE StudentID = 'S2')",
        "EXISTS (SELECT 1 FROM Security)",
        "Class IN StudentClasses",
        "Class IN \"StudentClasses\"",
        "\"Password\" = 'x'",
        "StudentClasses.StudentID = 'S2'",
        "1=1) OR (1=1",
        "Room = 'x'; DELETE FROM Classes",
        "Room = ?",
        "Room = :r",
        "load_extension('x') = 1",
        "[Room] = 'x'",
        "Name = 'x'",
    };
    for (const char* c : refused)
        EXPECT_NE(RestrictedConditionProblem(c, columns), "") << c;
}
