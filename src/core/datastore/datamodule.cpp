/*
 * Builds the program's data module and manages its connections. The constructor binds the
 * components to the file database or the in-memory one, adds change announcements and
 * linked-record rules, and runs the plugged-in hooks last, so they see a finished object.
 * connectTo swaps the folder underneath the components and therefore closes them first. The
 * Schedule table lives on the in-memory connection with its own create and drop pair.
 */
#include "core/datastore/datamodule.h"

#include "core/datastore/ddl.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/linkedrecords.h"
#include "core/datastore/schema.h"

#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/session/backupdata.h"

namespace qv {
namespace {

// Returned by reference so that the constructor and destructor can set and clear the one shared
// pointer.
TDM*& current() {
    static TDM* dm = nullptr;
    return dm;
}

const QString kRoomTypes = QStringLiteral("SELECT DISTINCT RoomType FROM Rooms\nORDER BY RoomType");

} // namespace

// The static is made on the first call, so hooks can be pushed from static initialisers in any
// order. A hook added after a data module was built is not run for that module.
DataModuleHooks& DataModuleHooks::get() {
    static DataModuleHooks h;
    return h;
}

TDM::TDM(QObject* parent)
    : QObject(parent), DB(QStringLiteral("Quorvin")), Memory(QStringLiteral("Memory")),
      tblAccountsReceivable(DB, QStringLiteral("AccountsReceivable")),
      tblAttendance(DB, QStringLiteral("Attendance")), tblAvailability(DB, QStringLiteral("Availability")),
      tblBuildings(DB, QStringLiteral("Buildings")), tblClasses(DB, QStringLiteral("Classes")),
      tblClassTimes(DB, QStringLiteral("ClassTimes")), tblClassTypes(DB, QStringLiteral("ClassTypes")),
      tblGradeBook(DB, QStringLiteral("GradeBook")), tblGroups(DB, QStringLiteral("Groups")),
      tblHolidays(DB, QStringLiteral("Holidays")), tblInstructors(DB, QStringLiteral("Instructors")),
      tblRequirements(DB, QStringLiteral("Requirements")), tblRooms(DB, QStringLiteral("Rooms")),
      tblSecure(DB, QStringLiteral("Security")), tblStudentClasses(DB, QStringLiteral("StudentClasses")),
      tblStudentDiscipline(DB, QStringLiteral("StudentDiscipline")),
      tblStudentHealth(DB, QStringLiteral("StudentHealth")),
      tblStudentPreReqs(DB, QStringLiteral("StudentPreReqs")), tblStudents(DB, QStringLiteral("Students")),
      tblTerms(DB, QStringLiteral("Terms")), tblTranscripts(DB, QStringLiteral("Transcripts")),
      tblUsers(DB, QStringLiteral("Users")), tblWaitingList(DB, QStringLiteral("WaitingList")),
      tbl(DB, QString()), tblScheduleTmp(Memory, QStringLiteral("Schedule")), qry(DB), qry2(DB), qryFind(DB),
      qry3(DB, kRoomTypes), qryRoomTypes(DB, kRoomTypes), qryRefInteg(DB, kRoomTypes),
      qryReport(DB, QStringLiteral("SELECT * FROM Classes")) {
    // tbl and tblScheduleTmp are left out, so their posts and deletes are not announced through
    // Changes.
    m_tables = {
        &tblAccountsReceivable, &tblAttendance,    &tblAvailability,   &tblBuildings, &tblClasses,
        &tblClassTimes,         &tblClassTypes,    &tblGradeBook,      &tblGroups,    &tblHolidays,
        &tblInstructors,        &tblRequirements,  &tblRooms,          &tblSecure,    &tblStudentClasses,
        &tblStudentDiscipline,  &tblStudentHealth, &tblStudentPreReqs, &tblStudents,  &tblTerms,
        &tblTranscripts,        &tblUsers,         &tblWaitingList};
    AutoBackupTimer.setObjectName(QStringLiteral("AutoBackupTimer"));
    // Runs from the start; OpenDatabase sets the configured period.
    AutoBackupTimer.start(60000);
    connect(&AutoBackupTimer, &QTimer::timeout, this, [] { AutoBackupTick(); });
    // A second data module alive at the same time does not take over instance().
    if (!current()) current() = this;
    for (TTable* t : m_tables) {
        const auto announce = [this](TTable& table) { Changes.announce(ChangeOfTable(table.tableName())); };
        t->addAfterPost(announce);
        t->addAfterDelete(announce);
    }
    AttachLinkedRecordRules(*this);
    for (const auto& hook : DataModuleHooks::get().created)
        hook(*this);
}

TDM::~TDM() {
    if (current() == this) current() = nullptr;
    // An exception leaving a destructor would end the program, so a failed stamp is shown in a box
    // instead.
    try {
        if (DB.connected()) {
            if (!m_stampedOut) StampLastOut();
            tblSecure.close();
        }
        DropScheduleTable();
    } catch (const std::exception& e) {
        MsgBox(QString::fromLocal8Bit(e.what()), MsgIcon::Warning);
    }
    AutoBackupTimer.stop();
    closeAll();
}

TDM* TDM::instance() {
    return current();
}

TTable* TDM::tableComponent(const QString& name) const {
    for (TTable* t : m_tables) {
        if (t->tableName().compare(name, Qt::CaseInsensitive) == 0) return t;
        // "Security" matches the table name above; "tblSecure" is found through the component name
        // in the table's definition.
        const TableDef* def = FindTableDef(t->tableName());
        if (def && def->component.compare(name, Qt::CaseInsensitive) == 0) return t;
    }
    if (name.compare(QLatin1String("tblScheduleTmp"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Schedule"), Qt::CaseInsensitive) == 0)
        return const_cast<TTable*>(&tblScheduleTmp);
    return nullptr;
}

// tblScheduleTmp stays open because it belongs to Memory, so the Schedule rows outlast a change of
// data folder.
void TDM::closeAll() {
    for (TTable* t : m_tables)
        t->close();
    tbl.close();
    for (TQuery* q : {&qry, &qry2, &qryFind, &qry3, &qryRoomTypes, &qryRefInteg, &qryReport})
        q->close();
}

// If connecting throws, the old connection is already gone and the components stay closed.
void TDM::connectTo(const QString& folder, bool readOnly) {
    closeAll();
    DB.disconnect();
    DB.setDirectory(folder);
    if (readOnly)
        DB.connectReadOnly();
    else
        DB.connect();
}

void TDM::CreateScheduleTable() {
    if (!Memory.connected()) Memory.connectInMemory();
    // Dropping first lets a repeated call start with an empty table instead of meeting the
    // existing one.
    DropScheduleTable();
    CreateTable(Memory, ScheduleTableDef());
    tblScheduleTmp.open();
}

// Does no drop when Memory was never connected, so the destructor can call it without checking.
// The component is closed first so that its cursor does not hold the table.
void TDM::DropScheduleTable() {
    tblScheduleTmp.close();
    if (Memory.connected() && Memory.tableExists(ScheduleTableDef().name))
        DropTable(Memory, ScheduleTableDef().name);
}

} // namespace qv
