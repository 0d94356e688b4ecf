#pragma once

// The Classes columns enrollment decides by, read in one query so that the list builders and
// the save checks test every class in memory.

#include "core/scheduling/classslot.h"

#include <QHash>
#include <QList>
#include <QString>

namespace qv {

class TDM;

struct EnrollClass {
    ClassSlot slot; // key, type, term, days, times, dates for the clash tests
    qlonglong capacity = 0;
    QString security;
};

// Classes matching an SQL condition over Classes ("" for all), in the given order.
QList<EnrollClass> LoadEnrollClasses(TDM& dm, const QString& condition = {}, const QVariantList& binds = {},
                                     const QString& orderBy = QStringLiteral("Class"));
// The classes by key.
QHash<QString, const EnrollClass*> IndexByKey(const QList<EnrollClass>& classes);

} // namespace qv
