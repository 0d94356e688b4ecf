#pragma once

// Tables made from their definitions (schema.h), and the version each table carries.
//
//   qv::CreateTable(db, *qv::FindTableDef("Users"));      // table, indexes, version 1.5
//   qv::TableVersion v = qv::ReadTableVersion(db, "Users"); // {1, 5, "Users"}

#include "core/datastore/schema.h"

#include <QString>
#include <QStringList>

namespace qv {

class TDatabase;
class SqlDialect;

struct TableVersion {
    int major = 0;
    int minor = 0;
    QString description;
    bool stamped = false; // the table has a version row
    bool operator==(const TableVersion& o) const { return major == o.major && minor == o.minor; }
};

// CREATE TABLE and CREATE INDEX statements for a definition.
QStringList CreateTableStatements(const SqlDialect& dialect, const TableDef& table);
QString CreateIndexStatement(const SqlDialect& dialect, const QString& table, const IndexDef& index);
// Creates the table with its indexes and stamps its version; throws EngineError.
void CreateTable(TDatabase& db, const TableDef& table);
// Drops a table and its version row.
void DropTable(TDatabase& db, const QString& table);

// The table-version metadata table is created on demand.
void EnsureVersionTable(TDatabase& db);
// {0, 0} and not stamped when the table has no version row.
TableVersion ReadTableVersion(TDatabase& db, const QString& table);
void WriteTableVersion(TDatabase& db, const QString& table, int major, int minor, const QString& description);

// Creates every missing table of the definitions in an open database (inside one transaction);
// returns the tables created. Existing tables are left as they are.
QStringList CreateMissingTables(TDatabase& db);

} // namespace qv
