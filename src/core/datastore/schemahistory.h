#pragma once

// How each table reached its current definition (schema.h): the definition a table started
// from, and every step from one version to the next, written as data. The upgrade (DBUpdate.h)
// applies the steps to older tables; tests build old tables from the same history.
//
//   const qv::TableHistory* h = qv::FindTableHistory("Students");
//   qv::TableDef at13 = qv::DefinitionAtVersion("Students", 1, 3);   // as 1.3 laid it out
//   for (const qv::SchemaStep& s : h->steps) ... s.from, s.to, s.changes

#include "core/datastore/schema.h"

#include <QList>
#include <QString>

namespace qv {

struct SchemaVersion {
    int major = 0;
    int minor = 0;
    bool operator==(const SchemaVersion& o) const { return major == o.major && minor == o.minor; }
    bool operator<(const SchemaVersion& o) const {
        return major != o.major ? major < o.major : minor < o.minor;
    }
    QString text() const { return QStringLiteral("%1.%2").arg(major).arg(minor); }
};

// One change to a table's layout. Positions are 1-based, as the steps are written; a field
// keeps its data under a new name or position because rows are copied by the field's place
// before the step.
struct FieldChange {
    enum class Kind {
        RenameField,        // field at `position` takes `field.name`
        ResizeField,        // field at `position` gets `field.size`
        RequireField,       // field at `position` becomes required with `field.defaultValue`
        InsertField,        // `field` inserted as the field at `position`
        AddField,           // `field` appended
        DeleteField,        // field named `name`
        AddIndex,           // `index` appended
        SetIndexFields,     // index named `name` ("" primary) gets `index.fields`
        SetIndexCaseless,   // index named `name` becomes case-insensitive alone
        DeleteIndex,        // index named `name`
    };
    Kind kind;
    int position = 0;
    QString name;
    FieldDef field;
    IndexDef index;
};

// Data converted before a step's layout change, inside the same transaction.
enum class StepConversion {
    None,
    MigrateEnrollments, // Students.Classes into StudentClasses; the step applies only when it succeeds
    Qualifications,     // Instructors.ClassQualifications from classes to their class types
    InstructorHours,    // Instructors.AvailableFrom/To into Availability rows
};

struct SchemaStep {
    QList<SchemaVersion> from; // the step applies to a table at any of these versions
    SchemaVersion to;
    StepConversion conversion = StepConversion::None;
    QList<FieldChange> changes;
};

struct TableHistory {
    QString table;
    TableDef start;           // the oldest layout the steps start from (start.major/minor)
    QList<SchemaVersion> startAliases; // further versions with the starting layout ("0.0")
    QList<SchemaStep> steps;  // ascending
    // A table made when a data folder lacks it: this definition, then the steps after its version.
    // Empty name: such a table is made at its current definition.
    TableDef created;
};

// Every table's history, in the order the upgrade takes them.
const QList<TableHistory>& SchemaHistory();
const TableHistory* FindTableHistory(const QString& table);

// Applies one step's changes to a definition; `sources` (when given) follows each field to its
// 0-based position before the step (-1 for a new field). Throws EngineError when a change names
// a field or index the definition lacks.
TableDef ApplySchemaStep(const TableDef& def, const SchemaStep& step, QList<int>* sources = nullptr);

// The layout of a table at a version of its history, from its starting definition (or from its
// creation definition when `created`); throws EngineError for a version the history lacks.
TableDef DefinitionAtVersion(const QString& table, int major, int minor, bool created = false);

// The versions a table can be at, oldest first (the starting version and every step's target).
QList<SchemaVersion> KnownVersions(const QString& table);

} // namespace qv
