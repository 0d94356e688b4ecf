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

// A typed condition as one unit that nothing joined to it can bind into: in parentheses, the
// closing one on a line of its own so that a trailing "--" comment ends before it. "" when the
// condition is blank.
QString ConditionUnit(const QString& condition);

// Why a typed condition cannot stand as one unit: a ")" that closes more than it opened, a
// "(" left open, a ";", or a quote or comment left open (all outside literals, quoted names
// and comments). "" when it can.
QString ConditionUnitProblem(const QString& condition);

// The condition on one line with the same meaning: line comments become block comments and
// line breaks become blanks, so that a comment never swallows what followed it.
QString OneLineCondition(const QString& condition);

// Why a condition typed by a user who may read only some rows cannot be run: it must be made of
// the given column names, string and number literals, comparison and arithmetic operators,
// parentheses, AND OR NOT LIKE IN (a list) BETWEEN IS NULL ESCAPE CASE WHEN THEN ELSE END, and the
// functions UPPER LOWER TRIM LENGTH SUBSTR COALESCE ABS. Anything else (a subquery, another
// table, a quoted name that is not a column, a parameter) is named. "" when it can be run.
QString RestrictedConditionProblem(const QString& condition, const QStringList& columns);

} // namespace qv
