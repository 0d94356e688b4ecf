#include "core/datastore/sqlconditions.h"

namespace qv {

QString JoinConditions(const QString& a, const QString& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return a + QStringLiteral(" AND ") + b;
}

QString AddWhereCondition(const QString& statement, const QString& condition) {
    if (condition.isEmpty()) return statement;
    // Upper-cased character by character, so positions match the original text.
    QString upper = statement;
    for (QChar& c : upper)
        c = c.toUpper();
    const qsizetype where = upper.indexOf(QLatin1String("WHERE "));
    const qsizetype groupBy = upper.indexOf(QLatin1String("GROUP BY "));
    const qsizetype having = upper.indexOf(QLatin1String("HAVING "));
    const qsizetype orderBy = upper.indexOf(QLatin1String("ORDER BY "));
    if (where < 0 && groupBy < 0 && having < 0 && orderBy < 0)
        return statement + QStringLiteral(" WHERE ") + condition;
    const qsizetype at = groupBy >= 0   ? groupBy
                         : having >= 0  ? having
                         : orderBy >= 0 ? orderBy
                                        : statement.size();
    const QString connector = where >= 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    return statement.left(at) + connector + condition + QLatin1Char(' ') + statement.mid(at);
}

} // namespace qv
