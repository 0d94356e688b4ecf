#pragma once

// The database definition, written once as data. DDL (ddl.h), the data-folder test
// (datafolder.h), the upgrade, the data manager's columns and the CSV import all read it.
//
//   const qv::TableDef* t = qv::FindTableDef("Classes");
//   for (const qv::FieldDef& f : t->fields) ... f.name, f.type, f.size, f.required, f.defaultValue
//   t->primaryIndex()->fields  -> {"Class"}
//
// Default values are written as the definitions give them ("True", "False", "0",
// "CURRENT_TIMESTAMP"); defaultStorage() turns one into the stored form.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

enum class FieldType {
    String,   // text of at most `size` characters; TEXT, empty stored as NULL
    Integer,  // 32-bit signed
    Word,     // 16-bit unsigned
    Boolean,  // INTEGER 0/1
    Date,     // TEXT yyyy-MM-dd
    Time,     // TEXT hh:mm:ss (hh:mm:ss.zzz allowed)
    DateTime, // TEXT yyyy-MM-dd hh:mm:ss
    Currency, // REAL
    Float,    // REAL
    AutoInc,  // INTEGER numbered by the engine
};

QString fieldTypeName(FieldType type);

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters; String only
    bool required = false;
    QString defaultValue; // empty: none
    QString description;

    bool isText() const { return type == FieldType::String; }
    // The default in its stored form (a date-time default is taken from qv::Clock); null when none.
    QVariant defaultStorage() const;
};

struct IndexDef {
    QString name; // empty for the primary index
    QStringList fields;
    bool primary = false;
    bool unique = false; // primary indexes are unique too
    bool descending = false;
    bool caseInsensitive = false;

    bool isUnique() const { return primary || unique; }
    QString fieldList() const { return fields.join(QLatin1Char(';')); }
};

struct TableDef {
    QString name;
    QString component; // the data module's component, e.g. "tblClasses"
    int major = 1;
    int minor = 0;
    QString description;
    bool requiredInDataFolder = false; // one of the tables a data folder must hold
    QList<FieldDef> fields;
    QList<IndexDef> indexes; // primary first when there is one

    const FieldDef* field(const QString& name) const; // case-insensitive
    int fieldIndex(const QString& name) const;        // -1 when absent
    const IndexDef* index(const QString& name) const; // "" is the primary index
    const IndexDef* primaryIndex() const;             // null when the table has none
    QString version() const { return QStringLiteral("%1.%2").arg(major).arg(minor); }
};

// Every table of a data folder, alphabetically (23 tables).
const QList<TableDef>& DatabaseSchema();
// A table of the data folder by name (case-insensitive); null when unknown.
const TableDef* FindTableDef(const QString& name);
// The in-memory timetable image (database "Memory", component tblScheduleTmp).
const TableDef& ScheduleTableDef();
// The nineteen tables a folder must hold to count as a data folder, in test order.
const QStringList& RequiredTableNames();
// Name of the metadata table that holds each table's version and description.
QString VersionTableName();

} // namespace qv
