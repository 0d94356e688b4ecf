// Key lookups of the data module. Each goes through the shared component of its table, so it
// leaves that component on the primary index and on the row found.
#include "core/datastore/datamodule.h"

#include "core/config/config.h"

namespace qv {
namespace {

// Fills the list in primary-key order and leaves the cursor at the end of the table. The list is
// cleared first, so a table that cannot be opened gives an empty list, not the previous one.
void keyList(TDM& dm, TTable& t, const QString& field, QStringList& list) {
    list.clear();
    // A false result with an active table is taken as "was open already": its rows may be out of
    // date and are refreshed.
    if (!dm.OpenTable(t) && t.active()) t.refresh();
    if (!t.active()) return;
    t.setIndexName(QString());
    // Keeps attached controls from following the cursor through every row.
    t.disableControls();
    for (bool ok = t.first(); ok; ok = t.next())
        list << t.text(field);
    t.enableControls();
}

// -1 stands for no colour, which keeps a stored 0 distinct from an empty field.
int colorOrNone(TTable& t) {
    return t.isNull(QStringLiteral("Color")) ? -1 : int(t.intValue(QStringLiteral("Color")));
}

} // namespace

// An unopened table, an unknown key and an empty field all return an empty string. The index is
// reset first because findKey searches the current one, and another user of the shared component
// may have changed it.
QString TDM::keyLookup(TTable& t, const QString& key, const QString& field) {
    OpenTable(t);
    if (!t.active()) return {};
    t.setIndexName(QString());
    return t.findKey({key}) ? t.text(field) : QString();
}

void TDM::RoomIDList(QStringList& list) {
    keyList(*this, tblRooms, QStringLiteral("RoomID"), list);
}

void TDM::TermIDList(QStringList& list) {
    keyList(*this, tblTerms, QStringLiteral("TermID"), list);
}

QString TDM::ClassEMail(const QString& cls) {
    // Returns before the shared cursor is moved.
    if (cls.isEmpty()) return {};
    return keyLookup(tblClasses, cls, QStringLiteral("Email")).trimmed();
}

QString TDM::TermOfClass(const QString& cls) {
    return keyLookup(tblClasses, cls, QStringLiteral("Term"));
}

QString TDM::ClassTypeOfClass(const QString& cls) {
    return keyLookup(tblClasses, cls, QStringLiteral("ClassType"));
}

QString TDM::ClassTypeGrade(const QString& classType) {
    return keyLookup(tblClassTypes, classType, QStringLiteral("Grade"));
}

int TDM::ClassTypeColor(const QString& classType) {
    OpenTable(tblClassTypes);
    if (!tblClassTypes.active()) return -1;
    tblClassTypes.setIndexName(QString());
    return tblClassTypes.findKey({classType}) ? colorOrNone(tblClassTypes) : -1;
}

int TDM::ScheduleColor(const QString& key) {
    // The key is a group when SchedulingType is not 0; otherwise, or without a configuration, it
    // is a student.
    const bool groups = hasConfig() && config().SchedulingType != 0;
    TTable& t = groups ? tblGroups : tblStudents;
    OpenTable(t);
    if (!t.active()) return -1;
    t.setIndexName(QString());
    return t.findKey({key}) ? colorOrNone(t) : -1;
}

QString TDM::InstructorName(const QString& instructor) {
    return keyLookup(tblInstructors, instructor, QStringLiteral("Name"));
}

QString TDM::StudentIDByName(const QString& name) {
    OpenTable(tblStudents);
    if (!tblStudents.active()) return {};
    tblStudents.setIndexName(QStringLiteral("Name"));
    const QString id =
        tblStudents.findKey({name}) ? tblStudents.text(QStringLiteral("StudentID")) : QString();
    // Puts the primary index back for the next user of the component; the ID was read beforehand,
    // while the cursor stood on the match.
    tblStudents.setIndexName(QString());
    return id;
}

bool TDM::ClassesEmpty() {
    // False here means "not known to be empty": a closed table is not opened to find out.
    if (!tblClasses.active()) return false;
    tblClasses.refresh();
    return tblClasses.isEmpty();
}

int TDM::InstructorTermClassCount(const QString& instructor, const QString& term) {
    tbl.setTableName(QStringLiteral("Classes"));
    tbl.setIndexName(QStringLiteral("InstructorTerm"));
    OpenTable(tbl);
    if (!tbl.active()) return 0;
    // The values follow the index's field order, and the count covers only rows inside this range.
    tbl.setRange({instructor, term});
    const int count = tbl.recordCount();
    tbl.cancelRange();
    tbl.setIndexName(QString());
    return count;
}

} // namespace qv
