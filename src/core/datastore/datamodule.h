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

#include "core/datastore/changenotifier.h"
#include "core/datastore/database.h"
#include "core/datastore/query.h"
#include "core/datastore/table.h"

#include <QObject>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <functional>
#include <vector>

namespace qv {

class TConfig;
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
    // What changed: raised after every post and delete of the table components below.
    TChangeNotifier Changes;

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

    // Connects DB to a data folder (closing every table first); throws EngineError. A folder
    // that cannot be written, or readOnly, connects for reading only (DB.readOnly()).
    void connectTo(const QString& folder, bool readOnly = false);
    // Closes every table and query component of DB.
    void closeAll();

    // Defines and opens the in-memory Schedule table (replacing an existing one).
    void CreateScheduleTable();
    // Closes and deletes the in-memory Schedule table.
    void DropScheduleTable();
    // The automatic backup's period; 0 stops the timer.
    void SetBackupInterval(int minutes);

    // --- start and stop. Opening the data folder is qv::OpenDatabase(dm) / StartDatabase(dm)
    // (app/opendatabase.h), which stamps LastIn through StampLastIn. The destructor stamps
    // LastOut (unless StampLastOut ran already) and drops the Schedule table. While a data
    // module lives, the installed configuration's ImportLegacyTimes feeds GenerateClassTimes.

    // The Users row of this login: LastIn now and LastOut empty / LastOut now.
    void StampLastIn();
    void StampLastOut();
    // This data module ends without stamping LastOut (a run that must leave the file as it was).
    void leaveWithoutStamp() { m_stampedOut = true; }

    // --- data access helpers

    // The one way a table is opened. Returns true when this call opened it, false when it was
    // open already (callers then refresh it). A damaged table is repaired and opened again (a
    // failing repair throws EngineError); any other failure is shown in an "Error" box and the
    // table stays closed.
    bool OpenTable(TTable& table);
    // Deletes the rows (of the current range) one by one, running the before-delete hooks.
    bool DeleteAllRows(TTable& table);
    // Name of the index to sort by a field: the first index on exactly that field, else the
    // last index whose first field it is, else "" ("" is also the primary index).
    QString IndexForField(TTable& table, const QString& field);
    // Adds class time slots of `interval` minutes from start to end for each day of the days
    // text ("Mo,We"); with no days it asks whether to delete the existing times first and adds
    // slots for every day. Slots that exist already are skipped silently. False when cancelled.
    bool GenerateClassTimes(int interval, const QString& days, const QTime& start, const QTime& end);

    // --- key lookups; each moves the shared component of its table (index set to primary)
    void RoomIDList(QStringList& list);
    void TermIDList(QStringList& list);
    QString ClassEMail(const QString& cls);           // "" for an empty key or no such class; trimmed
    QString TermOfClass(const QString& cls);          // "" when no such class
    QString ClassTypeOfClass(const QString& cls);     // "" when no such class
    QString ClassTypeGrade(const QString& classType); // Grade as text; "" when none
    int ClassTypeColor(const QString& classType);     // -1 when no row or no colour
    // Groups.Color when SchedulingType is not 0, else Students.Color; -1 when none.
    int ScheduleColor(const QString& key);
    QString InstructorName(const QString& instructor);
    QString StudentIDByName(const QString& name); // via the "Name" index
    // False when tblClasses is closed; else whether Classes has no rows.
    bool ClassesEmpty();
    // Classes of an instructor in a term, counted on the spare component `tbl`.
    int InstructorTermClassCount(const QString& instructor, const QString& term);

private:
    bool m_stampedOut = false;
    TConfig* m_wiredConfig = nullptr; // the configuration whose class-time hook points here
    QString keyLookup(TTable& table, const QString& key, const QString& field);

    QList<TTable*> m_tables;
};

} // namespace qv
