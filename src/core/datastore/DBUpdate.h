#pragma once

// Raising an older data folder's tables to the current definitions, step by step, with the
// data converted where a field's meaning changed (the steps are data: schemahistory.h).
//
//   qv::UpdateDatabase(dm);                 // on opening: repairs, creates, upgrades; tells failures
//   qv::UpgradeReport r = qv::UpgradeTables(dm);   // the same without message boxes
//   for (const qv::TablePlan& p : qv::PlanUpgrade(dm.DB)) ...  // what a run would change
//
// Each table is upgraded in one transaction: a failure leaves it at the version it had, and
// the next start tries again. Running it on an up-to-date folder changes nothing.

#include "core/datastore/schemahistory.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class TDM;
class TDatabase;

// What a run would do to one table.
struct TablePlan {
    QString table;
    bool create = false;     // the table is missing and is made
    SchemaVersion from;      // the version now (the version it is made at when missing)
    SchemaVersion to;        // the version it reaches
    QString problem;         // why it cannot be upgraded ("" when it can)
    // One line for a person: "Students 1.0 -> 1.8".
    QString describe() const;
};

struct UpgradeReport {
    QStringList changed;                  // "Students 1.0 -> 1.8", "Users created at 1.5"
    QStringList locked;                   // tables another connection kept from being altered (11013)
    QList<QPair<QString, QString>> errors; // table and message of every other failure
    bool failed() const { return !locked.isEmpty(); } // the failure flag
};

// The tables a run would create or alter, in the order it takes them; empty when up to date.
QList<TablePlan> PlanUpgrade(TDatabase& db);

// Repairs the eleven main tables, creates missing tables and raises every table to its current
// version. Never throws for a table's failure: it is reported, and the next table is taken.
UpgradeReport UpgradeTables(TDM& dm);

// UpgradeTables, telling every failure other than 11013 in a warning box at once and, when any
// table was held by another workstation, the one warning that the update failed.
void UpdateDatabase(TDM& dm);

// The enrollment conversion of the Students table (older versions kept a student's classes in
// its Classes field): one StudentClasses row per entry, none twice. False (and nothing changed)
// when it fails.
bool MigrateEnrollments(TDatabase& db);

} // namespace qv
