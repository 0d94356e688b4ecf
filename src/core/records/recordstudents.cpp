/*
 * Decides which student or group keys the current user is offered and whose records he may use.
 * Each decision reads the current rights anew. For an ordinary user the selector answers come from
 * his login id alone, without a query; for an administrator they come from the Students or Groups
 * table.
 */
#include "core/records/recordstudents.h"

#include "core/datastore/datamodule.h"
#include "core/security/secure.h"

namespace qv {

namespace {

QString keyColumn(bool groups) {
    // GROUP is a reserved word in SQL, so the column name has to be quoted.
    return groups ? QStringLiteral("\"Group\"") : QStringLiteral("StudentID");
}

QString tableOf(bool groups) {
    return groups ? QStringLiteral("Groups") : QStringLiteral("Students");
}

} // namespace

int SelectorKeyCount(TDM& dm, bool groups) {
    const Rights r = CurrentRights();
    if (!r.administrator) return r.loginId.isEmpty() ? 0 : 1;
    return dm.DB.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tableOf(groups))).toInt();
}

QStringList SelectorKeys(TDM& dm, bool groups, const QString& typed, int limit) {
    const Rights r = CurrentRights();
    // The typed text and the limit play no part for an ordinary user: he gets his own key or,
    // without a login id, an empty list.
    if (!r.administrator) {
        if (r.loginId.isEmpty()) return {};
        return QStringList{r.loginId};
    }
    const QString key = keyColumn(groups);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(key, tableOf(groups));
    QVariantList binds;
    const QString text = typed.trimmed();
    if (!text.isEmpty()) {
        QString pattern = text;
        // The backslash is escaped first; done later, it would double the backslashes added for %
        // and _. Typed "a_b" becomes the pattern "%a\_b%", which finds a real underscore and not
        // just any character.
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
        sql += QStringLiteral(" WHERE %1 LIKE ? ESCAPE '\\'").arg(key);
        binds << pattern;
        // Groups are searched by key alone. The name condition adds a second placeholder, so the
        // same pattern is bound twice.
        if (!groups) {
            sql += QStringLiteral(" OR Name LIKE ? ESCAPE '\\'");
            binds << pattern;
        }
    }
    sql += QStringLiteral(" ORDER BY %1").arg(key);
    if (limit > 0) sql += QStringLiteral(" LIMIT %1").arg(limit);
    TQuery q(dm.DB, sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    q.open();
    QStringList keys;
    for (bool ok = q.first(); ok; ok = q.next())
        keys << q.value(0).toString();
    return keys;
}

bool IsSelectorKey(TDM& dm, bool groups, const QString& key) {
    if (key.isEmpty()) return false;
    const Rights r = CurrentRights();
    if (!r.administrator) return key == r.loginId;
    return dm.DB.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(tableOf(groups), keyColumn(groups)),
                        {key})
               .toInt() > 0;
}

bool MayUseRecordsOf(const QString& studentID) {
    const Rights r = CurrentRights();
    // Rows without a student are left to administrators, as an empty id is refused before
    // mayActFor is asked.
    return r.administrator || (!studentID.isEmpty() && r.mayActFor(studentID));
}

QString OwnRecordsOnlyText() {
    return QStringLiteral("You may only see and enter your own records.");
}

} // namespace qv
