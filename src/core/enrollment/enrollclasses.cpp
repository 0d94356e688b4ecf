/*
 * Reads Classes rows into memory as a time slot with capacity and security, and indexes such a
 * list by key. The index holds pointers into the list, so the list must outlive it and stay
 * unchanged while it is used.
 */
#include "core/enrollment/enrollclasses.h"

#include "core/datastore/datamodule.h"
#include "core/datastore/query.h"
#include "core/scheduling/classclash.h"

namespace qv {

QList<EnrollClass> LoadEnrollClasses(TDM& dm, const QString& condition, const QVariantList& binds,
                                     const QString& orderBy) {
    // `condition` and `orderBy` become part of the SQL text. Values belong in `binds`, in the
    // order of the question marks.
    QString sql =
        QStringLiteral("SELECT ") + ClassSlotColumns() + QStringLiteral(", Capacity, Security FROM Classes");
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY ") + orderBy;
    TQuery q(dm.DB, sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    q.open();
    QList<EnrollClass> classes;
    classes.reserve(q.recordCount());
    for (bool ok = q.first(); ok; ok = q.next()) {
        EnrollClass c;
        c.slot = ClassSlotFromQuery(q);
        c.capacity = q.intValue(QStringLiteral("Capacity"));
        c.security = q.text(QStringLiteral("Security"));
        classes << c;
    }
    return classes;
}

// If a key occurs twice, the later row replaces the earlier one. A key that is not in the list
// gives nullptr from value(), which callers have to test.
QHash<QString, const EnrollClass*> IndexByKey(const QList<EnrollClass>& classes) {
    QHash<QString, const EnrollClass*> byKey;
    byKey.reserve(classes.size());
    for (const EnrollClass& c : classes)
        byKey.insert(c.slot.key, &c);
    return byKey;
}

} // namespace qv
