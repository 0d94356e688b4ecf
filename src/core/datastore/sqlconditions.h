#pragma once

// Composing SQL conditions typed by users or built by the program.

#include <QString>

namespace qv {

// b when a is empty, a when b is empty, else a + " AND " + b.
QString JoinConditions(const QString& a, const QString& b);

// Adds a condition to a statement: before its GROUP BY, HAVING or ORDER BY clause (the first
// of these found), joined with " AND " when the statement has a WHERE clause, else with
// " WHERE "; a statement with none of the four words gets " WHERE " + condition at its end.
QString AddWhereCondition(const QString& statement, const QString& condition);

} // namespace qv
