/*
 * Describes the database's tables in code: columns, widths, defaults, indexes and version numbers.
 * Small helper functions turn compact literals into definitions, and buildSchema() assembles them
 * on the first call to DatabaseSchema(), which keeps the list for the rest of the run.
 * FindTableDef() and the TableDef lookups hand out pointers into such stored definitions, and they
 * match names without regard to case. The schedule table is built and kept apart from that list,
 * so a search by name does not find it. defaultStorage() turns a column's textual default into the
 * value form of its type.
 */
#include "core/datastore/schema.h"

#include "core/common/clock.h"

namespace qv {
namespace {

using T = FieldType;

// Text columns are the ones given a width, and they carry no default. The description comes after
// the required flag, so describing an optional column means writing false first.
FieldDef str(const char* name, int size, bool required = false, const char* description = "") {
    return FieldDef{QString::fromLatin1(name), T::String, size, required, {}, QString::fromUtf8(description)};
}

// The size stays 0 because these types have no declared width. The default precedes the
// description, so a column with a description but no default passes "" in between;
// defaultStorage() reads that as no default.
FieldDef fld(const char* name, T type, bool required = false, const char* def = "",
             const char* description = "") {
    return FieldDef{QString::fromLatin1(name),     type, 0, required, QString::fromLatin1(def),
                    QString::fromUtf8(description)};
}

// Each option is its own bit, so they can be joined with |: Unique | NoCase is 5, and index() then
// finds both bits set and Desc clear.
enum IndexOption { None = 0, Unique = 1, Desc = 2, NoCase = 4 };

// Takes column names separated by semicolons, without spaces, since the parts are not trimmed:
// "StudentID;Class" becomes a key of two columns in that order. The name stays empty, which is why
// TableDef::index() answers an empty name with the primary index.
IndexDef primary(const char* fields) {
    IndexDef i;
    i.fields = QString::fromLatin1(fields).split(QLatin1Char(';'));
    i.primary = true;
    i.unique = true;
    return i;
}

// The first argument is the name that TableDef::index() searches for and the second the columns;
// they often differ. Masking leaves a number such as 4 for NoCase, which becomes true in the bool
// field.
IndexDef index(const char* name, const char* fields, int options = None) {
    IndexDef i;
    i.name = QString::fromLatin1(name);
    i.fields = QString::fromLatin1(fields).split(QLatin1Char(';'));
    i.unique = options & Unique;
    i.descending = options & Desc;
    i.caseInsensitive = options & NoCase;
    return i;
}

// The component name is "tbl" plus the table name, so Rooms gives tblRooms; the two tables that
// need another one are changed after this call. Without a description the table name stands in for
// it.
TableDef table(const char* name, int major, int minor, bool required, QList<FieldDef> fields,
               QList<IndexDef> indexes, const char* description = nullptr) {
    TableDef t;
    t.name = QString::fromLatin1(name);
    t.component = QStringLiteral("tbl") + t.name;
    t.major = major;
    t.minor = minor;
    t.description = description ? QString::fromLatin1(description) : t.name;
    t.requiredInDataFolder = required;
    t.fields = std::move(fields);
    t.indexes = std::move(indexes);
    return t;
}

// Widths of keys that other tables hold.
constexpr int kClass = 15, kClassType = 15, kRoom = 10, kInstructor = 15, kStudent = 15, kGroup = 10,
              kTerm = 5, kBuilding = 10, kRoomType = 10;

// Each entry reads: name, major and minor version, whether the data folder must hold the table,
// columns, indexes and sometimes a description. The required flag must agree with
// RequiredTableNames(), which is a separate list.
QList<TableDef> buildSchema() {
    QList<TableDef> s;
    s << table("AccountsReceivable", 1, 0, true,
               {fld("Invoice", T::AutoInc, false, "", "invoice number, numbered by the engine"),
                str("StudentID", kStudent), str("Term", kTerm), fld("Amount", T::Currency),
                fld("InvoiceDate", T::Date), fld("PayDate", T::Date, false, "", "empty while unpaid"),
                fld("PaymentType", T::Integer, false, "", "Cash, Check, Visa, MC, Amex, Discover"),
                // Card data is stored in its protected (encrypted, encoded) form, hence the width.
                str("CardNumber", 160), str("CardExpireDate", 10), str("CardSecurityCode", 160),
                str("AuthorizationNumber", 30), str("Phone", 20), str("BillingAddress", 100),
                str("Notes", 250)},
               {primary("Invoice"), index("StudentID", "StudentID")});

    // The key allows one record per student, day and class. Present has the default "False", which
    // defaultStorage() turns into 0.
    s << table("Attendance", 1, 2, true,
               {str("StudentID", kStudent), fld("AttendanceDate", T::Date), str("ClassID", kClass),
                str("InstructorID", kInstructor), str("Note", 100), fld("PartialDay", T::Boolean),
                fld("Present", T::Boolean, false, "False")},
               {primary("StudentID;AttendanceDate;ClassID"),
                index("InstructorIDStudentID", "InstructorID;StudentID")});

    // EntityID holds keys of several tables, told apart by EntityType, so both belong to the key.
    // Its width of 15 fits the longest of them, the student and instructor keys. The end time and
    // end date are not in the key: two entries of one entity with the same days and the same start
    // collide even when their ends differ.
    s << table(
        "Availability", 1, 0, false,
        {str("EntityID", 15, true),
         fld("EntityType", T::Word, true, "", "0 instructor, 1 room, 2 student or group"), str("Days", 20),
         fld("TimeFrom", T::Time), fld("TimeTo", T::Time), fld("DateFrom", T::Date), fld("DateTo", T::Date)},
        {primary("EntityID;EntityType;Days;TimeFrom;DateFrom"), index("Entity", "EntityID;EntityType")},
        "Availablilty");

    s << table("Buildings", 1, 0, true, {str("Building", kBuilding, true), str("Description", 20)},
               {primary("Building")});

    // Instructor, Room, ClassType, RoomType and Term take the shared widths, so a key that fits
    // its own table fits here too. The index named InstructorID covers the column Instructor; look
    // it up by the index name.
    s << table("Classes", 1, 9, true,
               {str("Class", kClass),
                str("ClassType", kClassType),
                str("Description", 30),
                str("Term", kTerm),
                str("Room", kRoom),
                fld("Capacity", T::Integer, true),
                str("Security", 1, false, "A: administrators only"),
                fld("StartTime", T::Time, true),
                fld("EndTime", T::Time, true),
                fld("StartDate", T::Date),
                fld("EndDate", T::Date),
                str("Days", 20, true),
                str("Notes", 250),
                str("Instructor", kInstructor),
                str("Building", 20),
                str("Email", 30),
                str("RoomType", kRoomType),
                fld("Color", T::Integer),
                fld("CreditHours", T::Integer),
                fld("Required", T::Boolean, true, "True")},
               {primary("Class"), index("Room", "Room"), index("InstructorID", "Instructor"),
                index("ClassType", "ClassType"), index("StartDate", "StartDate"), index("EndDate", "EndDate"),
                // Room types are typed freely, so "lab" and "Lab" must find the same classes.
                index("RoomType", "RoomType", NoCase), index("Capacity", "Capacity"),
                index("InstructorTerm", "Instructor;Term"),
                index("RoomTypeCapacityDESC", "RoomType;Capacity", Desc)});

    // A start time can occur once for each Day value, so the same time may stand for several days
    // as separate rows. The index named Day also covers StartTime, giving the periods of one day
    // in time order.
    s << table("ClassTimes", 1, 2, true,
               {fld("StartTime", T::Time), fld("EndTime", T::Time),
                str("Day", 10, false, "empty means every day"), str("Description", 30),
                fld("Break", T::Boolean)},
               {primary("StartTime;Day"), index("Day", "Day;StartTime"), index("Break", "Break")});

    s << table("ClassTypes", 1, 3, true,
               {str("ClassType", kClassType, true), str("Description", 30),
                str("PreReqs", 250, false, "comma-separated class types"), fld("Grade", T::Integer),
                fld("Color", T::Integer), fld("Cost", T::Currency)},
               {primary("ClassType"), index("Grade", "Grade")});

    // The date is part of the key, so a student can have many grades in one class but only one per
    // day.
    s << table("GradeBook", 1, 1, true,
               {str("StudentID", kStudent), str("ClassID", kClass), fld("GradeDate", T::Date),
                fld("PercentGrade", T::Float), str("LetterGrade", 5), str("Note", 100)},
               {primary("StudentID;ClassID;GradeDate")});

    // Priority is required and has the default "0", so defaultStorage() supplies the number 0 for
    // it. GradePriority orders the groups by grade first and by priority within each grade.
    s << table("Groups", 1, 2, true,
               {str("Group", kGroup, true), fld("Grade", T::Integer), fld("Capacity", T::Word),
                fld("Priority", T::Word, true, "0"), fld("Color", T::Integer)},
               {primary("Group"), index("Capacity", "Capacity"), index("Priority", "Priority"),
                index("GradePriority", "Grade;Priority")});

    // There is no primary key and the index is not unique, so two holidays may fall on the same
    // date. Code that asks for the primary index gets null here.
    s << table("Holidays", 1, 0, false, {fld("HolidayDate", T::Date), str("Holiday", 30)},
               {index("HolidayDate", "HolidayDate")});

    s << table("Instructors", 1, 4, true,
               {str("InstructorID", kInstructor, true), str("Name", 30, true), str("Department", 10),
                str("Classifications", 50), str("Phone", 20), str("Address1", 25), str("Address2", 25),
                str("City", 15), str("State", 2), str("PostalCode", 10), str("EMail", 30), str("Notes", 250),
                str("ClassQualifications", 250, false, "comma-separated class types"),
                fld("Priority", T::Word), fld("MaxClassSize", T::Word, false, "", "0 = no limit"),
                fld("MaxClasses", T::Word, false, "", "0 = no limit")},
               {primary("InstructorID"), index("Priority", "Priority"),
                index("ClassQualifications", "ClassQualifications"), index("MaxClassSize", "MaxClassSize"),
                index("MaxClasses", "MaxClasses")});

    // No primary key: a class type may have several requirement rows, differing in instructor,
    // room type or times, and the plain index gathers them.
    s << table("Requirements", 1, 2, true,
               {str("ClassType", kClassType), fld("NumberOfClasses", T::Integer),
                str("InstructorID", kInstructor), str("RoomType", kRoomType), str("Days", 20),
                fld("StartTime", T::Time), fld("EndTime", T::Time),
                fld("ClassDuration", T::Integer, true, "0", "minutes")},
               {index("ClassType", "ClassType")});

    s << table("Rooms", 1, 2, true,
               {str("RoomID", kRoom, true), str("Description", 30, true), str("RoomType", kRoomType),
                fld("Capacity", T::Integer)},
               {primary("RoomID"), index("RoomType", "RoomType"), index("Capacity", "Capacity")});

    // The password column holds a password hash string.
    s << table("Security", 1, 0, true, {str("LoginID", 30, true), str("Password", 255, true)},
               {primary("LoginID")});

    // StudentID may also hold a group key; kGroup is 10 and kStudent 15, so either fits. Raising
    // kGroup above kStudent would break that. The key keeps a student or group from being entered
    // twice in the same class.
    s << table("StudentClasses", 1, 3, true,
               {str("StudentID", kStudent, false, "student or group key"), str("Class", kClass),
                fld("Paid", T::Boolean, false, "False"), fld("Tentative", T::Boolean, false, "False")},
               {primary("StudentID;Class"), index("Class", "Class"), index("StudentID", "StudentID"),
                index("Tentative", "Tentative")});

    // The index is not unique, so one student can have several notes on the same day. It bears the
    // name StudentID but covers the date as well, which lists a student's notes in date order.
    // StudentHealth below follows the same pattern.
    s << table("StudentDiscipline", 1, 0, true,
               {str("StudentID", kStudent), fld("DisciplineDate", T::Date), str("Notes", 250)},
               {index("StudentID", "StudentID;DisciplineDate")});

    s << table("StudentHealth", 1, 0, true,
               {str("StudentID", kStudent), fld("VisitDate", T::Date), str("Notes", 250)},
               {index("StudentID", "StudentID;VisitDate")});

    // The column is called Class but takes the width of a class type. Both widths are 15 now; if
    // they ever differ, this one must follow kClassType.
    s << table("StudentPreReqs", 1, 1, true, {str("StudentID", kStudent), str("Class", kClassType)},
               {primary("StudentID;Class")});

    // Group and Grade have indexes of their own, while GradePriority serves a search by grade that
    // is sorted by priority. Priority is required with the default "0", as in Groups.
    s << table("Students", 1, 8, true,
               {str("StudentID", kStudent, true),
                str("Name", 30),
                str("Classifications", 50),
                str("Phone", 20),
                str("Address1", 25),
                str("Address2", 25),
                str("City", 15),
                str("State", 2),
                str("PostalCode", 10),
                str("Notes", 250),
                str("Group", kGroup),
                fld("Grade", T::Integer),
                str("Phone2", 20),
                str("Phone3", 20),
                str("Phone4", 20),
                str("AltAddress1", 25),
                str("AltAddress2", 25),
                str("Ethnicity", 1),
                fld("Gender", T::Boolean, false, "", "false male, true female"),
                fld("BirthDate", T::Date),
                fld("Color", T::Integer),
                fld("StartDate", T::Date),
                fld("EndDate", T::Date),
                fld("Priority", T::Word, true, "0")},
               {primary("StudentID"), index("Name", "Name"), index("Group", "Group"), index("Grade", "Grade"),
                index("Priority", "Priority"), index("GradePriority", "Grade;Priority")});

    s << table("Terms", 1, 0, true, {str("TermID", kTerm, true), str("Description", 20, true)},
               {primary("TermID")});

    // One row per student and class type, whatever the date, so a second completion of the same
    // type cannot stand beside the first. The widths are written out as 15 and must be changed by
    // hand together with kStudent and kClassType.
    s << table("Transcripts", 1, 0, false,
               {str("StudentID", 15, true), str("ClassType", 15, true), fld("CompleteDate", T::Date)},
               {primary("StudentID;ClassType"), index("ClassType", "ClassType")}, "Transcripts");

    // LoginID has the same width as in Security, so a login that fits one table fits the other.
    s << table("Users", 1, 5, true,
               {str("LoginID", 30, true), fld("LastIn", T::DateTime), fld("LastOut", T::DateTime)},
               {primary("LoginID"), index("LastIn", "LastIn"), index("LastOut", "LastOut"),
                index("LoginID", "LoginID"), index("LastInLastOut", "LastIn;LastOut")},
               "Users");

    // The key lets a student wait only once for a class type. RequestDate is required, and its
    // default is a keyword rather than a fixed value: defaultStorage() replaces it with the
    // current date and time.
    s << table("WaitingList", 1, 0, false,
               {str("StudentID", 15, true), str("ClassType", 15, true),
                fld("RequestDate", T::DateTime, true, "CURRENT_TIMESTAMP")},
               {primary("StudentID;ClassType"), index("ClassType", "ClassType")}, "Waiting List");
    // The general rule in table() would have produced tblSecurity. The change needs the finished
    // list, and the loop must take references, or it would alter copies.
    for (TableDef& t : s)
        if (t.name == QLatin1String("Security")) t.component = QStringLiteral("tblSecure");
    return s;
}

// Makes ten columns: Key, the two times and one text column per weekday, Sunday first. The times
// are text of up to 25 characters here, not the Time type used in Classes. There are no indexes,
// so primaryIndex() returns null.
TableDef buildSchedule() {
    QList<FieldDef> f{str("Key", 30), str("StartTime", 25, true), str("EndTime", 25, true)};
    for (const char* d : {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"})
        f << str(d, 40);
    TableDef t = table("Schedule", 1, 0, false, f, {});
    t.component = QStringLiteral("tblScheduleTmp");
    return t;
}

} // namespace

QString fieldTypeName(FieldType type) {
    // A new field type needs its own case here; a value without one falls through to the empty
    // string below.
    switch (type) {
    case T::String:
        return QStringLiteral("String");
    case T::Integer:
        return QStringLiteral("Integer");
    case T::Word:
        return QStringLiteral("Word");
    case T::Boolean:
        return QStringLiteral("Boolean");
    case T::Date:
        return QStringLiteral("Date");
    case T::Time:
        return QStringLiteral("Time");
    case T::DateTime:
        return QStringLiteral("DateTime");
    case T::Currency:
        return QStringLiteral("Currency");
    case T::Float:
        return QStringLiteral("Float");
    case T::AutoInc:
        return QStringLiteral("AutoInc");
    }
    return {};
}

// Gives the value form of the textual default. No default yields an invalid QVariant, so callers
// can tell "none" from 0 or False.
QVariant FieldDef::defaultStorage() const {
    if (defaultValue.isEmpty()) return {};
    // The keyword is tested before the type, whatever its letter case. Only Date and Time columns
    // get a part of the moment; any other type receives the full text. The year-first, zero-padded
    // form with 24-hour times makes plain text order equal to time order.
    if (defaultValue.compare(QLatin1String("CURRENT_TIMESTAMP"), Qt::CaseInsensitive) == 0) {
        const QDateTime now = Clock::now();
        switch (type) {
        case T::Date:
            return now.date().toString(QStringLiteral("yyyy-MM-dd"));
        case T::Time:
            return now.time().toString(QStringLiteral("hh:mm:ss"));
        default:
            return now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        }
    }
    switch (type) {
    case T::Boolean:
        // Booleans are stored as 1 or 0. Only "True", in any letter case, gives 1, so "yes" or "1"
        // would give 0.
        return defaultValue.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    case T::Integer:
    case T::Word:
    case T::AutoInc:
        // Text that is not a number becomes 0 without an error, so a numeric default has to be
        // written as plain digits.
        return defaultValue.toLongLong();
    case T::Currency:
    case T::Float:
        return defaultValue.toDouble();
    default:
        return defaultValue;
    }
}

// Returns null for an unknown name. The pointer leads into this definition's own list and is valid
// only while the definition exists and its fields are unchanged.
const FieldDef* TableDef::field(const QString& n) const {
    const int i = fieldIndex(n);
    return i < 0 ? nullptr : &fields[i];
}

int TableDef::fieldIndex(const QString& n) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// An empty name asks for the primary index. The named search skips primary entries, so those are
// reached only that way or through primaryIndex().
const IndexDef* TableDef::index(const QString& n) const {
    if (n.isEmpty()) return primaryIndex();
    for (const IndexDef& i : indexes)
        if (!i.primary && i.name.compare(n, Qt::CaseInsensitive) == 0) return &i;
    return nullptr;
}

// Callers must expect null: Holidays, Requirements, StudentDiscipline, StudentHealth and the
// schedule table have no primary index.
const IndexDef* TableDef::primaryIndex() const {
    for (const IndexDef& i : indexes)
        if (i.primary) return &i;
    return nullptr;
}

// The list is built on the first call, which C++ makes safe for several threads at once, and is
// const from then on. References and pointers into it therefore hold until the program exits.
const QList<TableDef>& DatabaseSchema() {
    static const QList<TableDef> s = buildSchema();
    return s;
}

// A linear search is enough for so short a list. Null means the name is not in DatabaseSchema(),
// which is also the answer for "Schedule" and for the version table.
const TableDef* FindTableDef(const QString& name) {
    for (const TableDef& t : DatabaseSchema())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

const TableDef& ScheduleTableDef() {
    static const TableDef t = buildSchedule();
    return t;
}

// Holds the same 19 names that buildSchema() marks as required, in a different order. Nothing
// derives one from the other, so a table that becomes required, or stops being so, must be changed
// in both places.
const QStringList& RequiredTableNames() {
    static const QStringList names{QStringLiteral("Attendance"),     QStringLiteral("AccountsReceivable"),
                                   QStringLiteral("Buildings"),      QStringLiteral("Classes"),
                                   QStringLiteral("ClassTimes"),     QStringLiteral("ClassTypes"),
                                   QStringLiteral("GradeBook"),      QStringLiteral("Groups"),
                                   QStringLiteral("Instructors"),    QStringLiteral("Requirements"),
                                   QStringLiteral("Rooms"),          QStringLiteral("Security"),
                                   QStringLiteral("StudentClasses"), QStringLiteral("StudentPreReqs"),
                                   QStringLiteral("Students"),       QStringLiteral("StudentDiscipline"),
                                   QStringLiteral("StudentHealth"),  QStringLiteral("Terms"),
                                   QStringLiteral("Users")};
    return names;
}

// This table is not described in DatabaseSchema(), so code that walks the schema will not come
// across it.
QString VersionTableName() {
    return QStringLiteral("QvTableVersions");
}

} // namespace qv
