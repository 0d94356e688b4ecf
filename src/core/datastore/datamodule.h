#pragma once

// TDM, the data module: the connection to the data folder's database, one table component per
// table, the shared query components, the in-memory Schedule table and the backup timer.
// Every window and rule works through these shared components, so a lookup moves the shared
// cursor of its table; code that relies on a position re-establishes it.
//
//   qv::TDM dm;                                  // one per program; TDM::instance() finds it
//   dm.connectTo(folder);                        // or OpenDatabase() (uses the data path)
//   dm.OpenTable(dm.tblRooms);                   // opens (repairing when damaged); see datafns
//   dm.qry.setSql("SELECT ..."); dm.qry.open();  // shared queries
//   qv::TransactionGuard tx(dm.DB); ...; tx.commit();
//
// Rules attach to the components when a data module is created:
//   qv::DataModuleHooks::get().created.push_back([](qv::TDM& dm) {
//       dm.tblClasses.addBeforePost(...);
//       dm.tblRooms.addFieldChange("RoomID", ...);
//   });

#include "database.h"
#include "query.h"
#include "table.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace qv {

class TDM;

// Code that other parts of the program plug into every data module.
struct DataModuleHooks {
    // Run at the end of each data module's construction (attach table rules here).
    std::vector<std::function<void(TDM&)>> created;
    static DataModuleHooks& get();
};

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // The program's data module: the first one created, until it is destroyed.
    static TDM* instance();

    TDatabase DB;     // database "Quorvin" on the data folder
    TDatabase Memory; // the in-memory database "Memory" (holds Schedule)

    TTable tblAccountsReceivable;
    TTable tblAttendance;
    TTable tblAvailability;
    TTable tblBuildings;
    TTable tblClasses;
    TTable tblClassTimes;
    TTable tblClassTypes;
    TTable tblGradeBook;
    TTable tblGroups;
    TTable tblHolidays;
    TTable tblInstructors;
    TTable tblRequirements;
    TTable tblRooms;
    TTable tblSecure; // table Security
    TTable tblStudentClasses;
    TTable tblStudentDiscipline;
    TTable tblStudentHealth;
    TTable tblStudentPreReqs;
    TTable tblStudents;
    TTable tblTerms;
    TTable tblTranscripts;
    TTable tblUsers;
    TTable tblWaitingList;
    TTable tbl;            // spare cursor without a fixed table
    TTable tblScheduleTmp; // Schedule, in Memory

    TQuery qry;
    TQuery qry2;
    TQuery qryFind;
    TQuery qry3;         // "SELECT DISTINCT RoomType FROM Rooms ORDER BY RoomType"
    TQuery qryRoomTypes; // the same text
    TQuery qryRefInteg;  // the same text until its user sets another
    TQuery qryReport;    // "SELECT * FROM Classes"

    QTimer AutoBackupTimer;

    // The 23 table components of the data folder's tables.
    const QList<TTable*>& tables() const { return m_tables; }
    // A component by table name ("Security") or component name ("tblSecure"); null when none.
    TTable* tableComponent(const QString& name) const;

    // Connects DB to a data folder (closing every table first); throws EngineError.
    void connectTo(const QString& folder);
    // Closes every table and query component of DB.
    void closeAll();

    // Defines and opens the in-memory Schedule table (replacing an existing one).
    void CreateScheduleTable();
    // Closes and deletes the in-memory Schedule table.
    void DropScheduleTable();

private:
    QList<TTable*> m_tables;
};

} // namespace qv
