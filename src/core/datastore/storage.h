#pragma once

// Stored forms of field values (other programs and tests rely on them):
//   times TEXT "hh:mm:ss" (24-hour; "hh:mm:ss.zzz" when there are milliseconds), dates TEXT
//   "yyyy-MM-dd", date-times TEXT "yyyy-MM-dd hh:mm:ss", Booleans INTEGER 0/1, money and decimals
//   REAL, colours INTEGER (0x00BBGGRR). An empty text is stored as NULL and read back as "".

#include "core/datastore/schema.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

namespace qv {

QString storageDate(const QDate& d);
QString storageTime(const QTime& t);
QString storageDateTime(const QDateTime& dt);
// Parse the stored forms (and the obvious near forms: "h:mm", ISO "T" separator); invalid on failure.
QDate parseStorageDate(const QString& s);
QTime parseStorageTime(const QString& s);
QDateTime parseStorageDateTime(const QString& s);

// The stored form of a value for a field; throws EngineError(InvalidValue) naming the field when
// the value does not fit its type or size. Null, or empty text, gives NULL.
QVariant toStorage(const FieldDef& field, const QVariant& value);
// The typed value of a stored one: QString (NULL -> ""), qlonglong, bool, QDate, QTime, QDateTime,
// double; NULL gives a null QVariant for every type but String.
QVariant fromStorage(FieldType type, const QVariant& stored);
// The text of a stored value as the program shows and exports it ("" for NULL).
QString storageText(FieldType type, const QVariant& stored);
// A loose value bound into a statement: QDate/QTime/QDateTime in their stored forms, bool as
// 0/1, an empty text as NULL; everything else unchanged.
QVariant bindForm(const QVariant& value);

} // namespace qv
