/*
 * Records, as data, how the tables came to their current layouts, and replays that record to give
 * a table's definition at an older version. The small builders at the top turn short literals into
 * fields, indexes and FieldChange values; buildHistory strings them into one TableHistory per
 * table, and SchemaHistory keeps the result for the life of the program. ApplySchemaStep works on
 * a copy of a definition, change by change, so a position in a step means the place left by the
 * changes before it. DefinitionAtVersion chains such steps until the wanted version is reached and
 * throws EngineError when it is not.
 */
#include "core/datastore/schemahistory.h"

#include "core/datastore/engineerror.h"

namespace qv {
namespace {

using K = FieldChange::Kind;

// Fields and indexes are taken from the current definitions wherever a step brings them in as
// they are today, so the history cannot drift from the one schema.
const TableDef& current(const char* table) {
    const TableDef* t = FindTableDef(QString::fromLatin1(table));
    Q_ASSERT(t);
    return *t;
}

FieldDef cur(const char* table, const char* field) {
    // Returns a copy, so a start definition can alter it (see as) without touching the current
    // schema.
    const FieldDef* f = current(table).field(QString::fromLatin1(field));
    Q_ASSERT(f);
    return *f;
}

IndexDef curIndex(const char* table, const char* index) {
    const IndexDef* i = current(table).index(QString::fromLatin1(index));
    Q_ASSERT(i);
    return *i;
}

FieldDef as(FieldDef f, const char* name, int size = 0) {
    // A null name and a size of 0 mean keep what the field has: as(cur("Rooms", "Description"),
    // nullptr, 20) is today's field with the length it had at 1.0.
    if (name) f.name = QString::fromLatin1(name);
    if (size) f.size = size;
    return f;
}

FieldDef text(const char* name, int size, bool required = false) {
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.size = size;
    f.required = required;
    return f;
}

FieldDef typed(const char* name, FieldType type) {
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    return f;
}

IndexDef primaryOn(const char* fields) {
    IndexDef i;
    // The name stays empty, as the schema has it for primary indexes. Field order is key order:
    // "StartTime;Day" gives {"StartTime", "Day"}.
    i.fields = QString::fromLatin1(fields).split(QLatin1Char(';'));
    i.primary = i.unique = true;
    return i;
}

IndexDef indexOn(const char* name, const char* fields) {
    IndexDef i;
    i.name = QString::fromLatin1(name);
    i.fields = QString::fromLatin1(fields).split(QLatin1Char(';'));
    return i;
}

FieldChange rename(int position, const char* name) {
    // Only the name in this FieldDef is read when the change is applied; the String type is
    // filler, and the field keeps its own type, size and default.
    return {K::RenameField, position, {}, typed(name, FieldType::String), {}};
}
FieldChange resize(int position, int size) {
    FieldChange c{K::ResizeField, position, {}, {}, {}};
    c.field.size = size;
    return c;
}
FieldChange require(int position, const char* defaultValue) {
    FieldChange c{K::RequireField, position, {}, {}, {}};
    c.field.defaultValue = QString::fromLatin1(defaultValue);
    return c;
}
FieldChange insert(int position, FieldDef f) {
    return {K::InsertField, position, {}, std::move(f), {}};
}
FieldChange add(FieldDef f) {
    return {K::AddField, 0, {}, std::move(f), {}};
}
FieldChange drop(const char* field) {
    return {K::DeleteField, 0, QString::fromLatin1(field), {}, {}};
}
FieldChange addIndex(IndexDef i) {
    return {K::AddIndex, 0, {}, {}, std::move(i)};
}
FieldChange indexFields(const char* index, const char* fields) {
    // The nameless IndexDef just carries the split field list; the flags of the index being
    // changed stay as they are.
    return {K::SetIndexFields, 0, QString::fromLatin1(index), {}, indexOn("", fields)};
}
FieldChange caseless(const char* index) {
    return {K::SetIndexCaseless, 0, QString::fromLatin1(index), {}, {}};
}
FieldChange dropIndex(const char* index) {
    return {K::DeleteIndex, 0, QString::fromLatin1(index), {}, {}};
}

SchemaStep step(std::initializer_list<SchemaVersion> from, SchemaVersion to, QList<FieldChange> changes,
                StepConversion conversion = StepConversion::None) {
    return {QList<SchemaVersion>(from), to, conversion, std::move(changes)};
}

TableDef startDef(const char* table, int major, int minor, QList<FieldDef> fields, QList<IndexDef> indexes) {
    // Starts from today's definition so that component, description and requiredInDataFolder are
    // filled in; version, fields and indexes are then replaced by the old ones.
    TableDef t = current(table);
    t.major = major;
    t.minor = minor;
    t.fields = std::move(fields);
    t.indexes = std::move(indexes);
    return t;
}

// A table whose layout never changed: its history is its current definition.
TableHistory unchanged(const char* table) {
    return {QString::fromLatin1(table), current(table), {}, {}, {}};
}

QList<TableHistory> buildHistory() {
    QList<TableHistory> h;

    // Step 1.1 renames positions 1 and 2 before it inserts at 3 and 4, which leaves Note at 5 and
    // PartialDay at 6. The renames already turn the key into StudentID;AttendanceDate; indexFields
    // then adds ClassID, so a student can have one row per class on the same day.
    h << TableHistory{
        QStringLiteral("Attendance"),
        startDef("Attendance", 1, 0,
                 {text("Student", 15), typed("Date", FieldType::Date), cur("Attendance", "Note"),
                  cur("Attendance", "PartialDay")},
                 {primaryOn("Student;Date")}),
        {},
        {step({{1, 0}}, {1, 1},
              {rename(1, "StudentID"), rename(2, "AttendanceDate"), insert(3, cur("Attendance", "ClassID")),
               insert(4, cur("Attendance", "InstructorID")),
               indexFields("", "StudentID;AttendanceDate;ClassID")}),
         step({{1, 1}}, {1, 2},
              {add(cur("Attendance", "Present")), addIndex(curIndex("Attendance", "InstructorIDStudentID"))})},
        {}};

    h << unchanged("Availability");

    h << TableHistory{QStringLiteral("Rooms"),
                      startDef("Rooms", 1, 0, {cur("Rooms", "RoomID"), as(cur("Rooms", "Description"), nullptr, 20)},
                               {primaryOn("RoomID")}),
                      {},
                      {step({{1, 0}}, {1, 1}, {resize(2, 30)}),
                       step({{1, 1}}, {1, 2},
                            {add(cur("Rooms", "RoomType")), add(cur("Rooms", "Capacity")),
                             addIndex(curIndex("Rooms", "RoomType")), addIndex(curIndex("Rooms", "Capacity"))})},
                      {}};

    h << TableHistory{QStringLiteral("ClassTimes"),
                      startDef("ClassTimes", 1, 0, current("ClassTimes").fields, {primaryOn("StartTime;Day")}),
                      {},
                      {step({{1, 0}}, {1, 1}, {addIndex(indexOn("Day", "Day")), addIndex(indexOn("Break", "Break"))}),
                       step({{1, 1}}, {1, 2}, {indexFields("Day", "Day;StartTime")})},
                      {}};

    // Versions 0.0 and 1.0 share the starting layout. 0.0 stands among the aliases for
    // DefinitionAtVersion and in the first step's from list so that an upgrade can begin there;
    // the two places must agree.
    h << TableHistory{
        QStringLiteral("ClassTypes"),
        startDef("ClassTypes", 1, 0,
                 {cur("ClassTypes", "ClassType"), cur("ClassTypes", "Description"), cur("ClassTypes", "PreReqs")},
                 {primaryOn("ClassType")}),
        {{0, 0}},
        {step({{0, 0}, {1, 0}}, {1, 1}, {add(cur("ClassTypes", "Grade")), addIndex(curIndex("ClassTypes", "Grade"))}),
         step({{1, 1}}, {1, 2}, {add(cur("ClassTypes", "Color"))}),
         step({{1, 2}}, {1, 3}, {add(cur("ClassTypes", "Cost"))})},
        {}};

    // Positions move as the steps go. Instructor starts at 11, becomes 12 when 1.3 inserts
    // ClassType at 2, and 14 when 1.5 inserts StartDate and EndDate at 10 and 11, so resize(14,
    // 15) in step 1.8 lengthens Instructor from 10 to 15 characters. Another insert in an earlier
    // step would make that resize hit a different field.
    h << TableHistory{
        QStringLiteral("Classes"),
        startDef("Classes", 1, 1,
                 {as(cur("Classes", "Class"), nullptr, 10), cur("Classes", "Description"), cur("Classes", "Term"),
                  cur("Classes", "Room"), cur("Classes", "Capacity"), cur("Classes", "Security"),
                  cur("Classes", "StartTime"), cur("Classes", "EndTime"), cur("Classes", "Days"),
                  cur("Classes", "Notes"), as(cur("Classes", "Instructor"), nullptr, 10), cur("Classes", "Building")},
                 {primaryOn("Class"), indexOn("Room", "Room"), indexOn("InstructorID", "Instructor")}),
        {{0, 1}},
        {step({{0, 1}, {1, 1}}, {1, 2}, {resize(1, 15)}),
         step({{1, 2}}, {1, 3}, {insert(2, cur("Classes", "ClassType")), addIndex(indexOn("ClassType", "ClassType"))}),
         step({{1, 3}}, {1, 4}, {add(cur("Classes", "Email"))}),
         step({{1, 4}}, {1, 5},
              {insert(10, cur("Classes", "StartDate")), insert(11, cur("Classes", "EndDate")),
               add(cur("Classes", "RoomType")), addIndex(indexOn("StartDate", "StartDate")),
               addIndex(indexOn("EndDate", "EndDate")), addIndex(indexOn("RoomType", "RoomType"))}),
         step({{1, 5}}, {1, 6}, {add(cur("Classes", "Color"))}),
         step({{1, 6}}, {1, 7},
              {add(cur("Classes", "CreditHours")), addIndex(curIndex("Classes", "Capacity")),
               addIndex(curIndex("Classes", "InstructorTerm"))}),
         step({{1, 7}}, {1, 8}, {resize(14, 15), addIndex(curIndex("Classes", "RoomTypeCapacityDESC"))}),
         // Room types are typed freely: "lab" and "Lab" must find the same classes.
         step({{1, 8}}, {1, 9}, {add(cur("Classes", "Required")), caseless("RoomType")})},
        {}};

    // The rename must come before the insert: both use position 2, and the insert pushes GradeDate
    // to 3. The other way round, the new ClassID would be the field renamed.
    h << TableHistory{
        QStringLiteral("GradeBook"),
        startDef("GradeBook", 1, 0,
                 {cur("GradeBook", "StudentID"), typed("Date", FieldType::Date), cur("GradeBook", "PercentGrade"),
                  cur("GradeBook", "LetterGrade"), cur("GradeBook", "Note")},
                 {primaryOn("StudentID;Date")}),
        {},
        {step({{1, 0}}, {1, 1},
              {rename(2, "GradeDate"), insert(2, cur("GradeBook", "ClassID")),
               indexFields("", "StudentID;ClassID;GradeDate")})},
        {}};

    // Stands before Students in the list, so in the upgrade's order its steps precede the Students
    // step that moves enrollments into this table.
    h << TableHistory{
        QStringLiteral("StudentClasses"),
        startDef("StudentClasses", 1, 0, {text("Student", 15), cur("StudentClasses", "Class")},
                 {primaryOn("Student;Class"), indexOn("Class", "Class")}),
        {},
        {step({{1, 0}}, {1, 1}, {add(cur("StudentClasses", "Paid"))}),
         step({{1, 1}}, {1, 2}, {rename(1, "StudentID"), indexFields("", "StudentID;Class")}),
         step({{1, 2}}, {1, 3},
              {add(cur("StudentClasses", "Tentative")), addIndex(curIndex("StudentClasses", "StudentID")),
               addIndex(curIndex("StudentClasses", "Tentative"))})},
        {}};

    h << TableHistory{QStringLiteral("StudentPreReqs"),
                      startDef("StudentPreReqs", 1, 0, {text("Student", 15), cur("StudentPreReqs", "Class")},
                               {primaryOn("Student;Class")}),
                      {},
                      {step({{1, 0}}, {1, 1}, {rename(1, "StudentID"), indexFields("", "StudentID;Class")})},
                      {}};

    // Notes is the eighth field until 1.3 drops Classes from 7, so the two resizes before that say
    // 8. The inserts at 7 and 8 in step 1.6 and at 7 in step 1.7 leave City, State and PostalCode
    // at 7, 8 and 9, ahead of Notes at 10. MigrateEnrollments reads Classes, so it has to run
    // before the layout change removes that field.
    h << TableHistory{
        QStringLiteral("Students"),
        startDef("Students", 1, 0,
                 {text("Student", 15, true), cur("Students", "Name"), cur("Students", "Classifications"),
                  cur("Students", "Phone"), cur("Students", "Address1"), cur("Students", "Address2"),
                  text("Classes", 250), as(cur("Students", "Notes"), nullptr, 100)},
                 {primaryOn("Student"), indexOn("Name", "Name"), indexOn("Classes", "Classes")}),
        {{0, 0}},
        {step({{0, 0}, {1, 0}}, {1, 1}, {resize(8, 200)}),
         step({{1, 1}}, {1, 2}, {resize(8, 250)}),
         step({{1, 2}}, {1, 3}, {drop("Classes"), dropIndex("Classes")}, StepConversion::MigrateEnrollments),
         step({{1, 3}}, {1, 4},
              {add(cur("Students", "Group")), add(cur("Students", "Grade")), addIndex(curIndex("Students", "Group")),
               addIndex(curIndex("Students", "Grade"))}),
         step({{1, 4}}, {1, 5},
              {add(cur("Students", "Phone2")), add(cur("Students", "Phone3")), add(cur("Students", "Phone4")),
               add(cur("Students", "AltAddress1")), add(cur("Students", "AltAddress2"))}),
         step({{1, 5}}, {1, 6},
              {insert(7, cur("Students", "State")), insert(8, cur("Students", "PostalCode")),
               add(cur("Students", "Ethnicity")), add(cur("Students", "Gender"))}),
         step({{1, 6}}, {1, 7},
              {rename(1, "StudentID"), insert(7, cur("Students", "City")), add(cur("Students", "BirthDate")),
               add(cur("Students", "Color")), indexFields("", "StudentID")}),
         step({{1, 7}}, {1, 8},
              {add(cur("Students", "StartDate")), add(cur("Students", "EndDate")), add(cur("Students", "Priority")),
               addIndex(curIndex("Students", "Priority")), addIndex(curIndex("Students", "GradePriority"))})},
        {}};

    // A Users table made from nothing starts at 1.4 with a plain index on LoginID that no step
    // adds. At 1.5 it therefore has five indexes, counting the primary one, where a table that
    // came up from 1.2 has four.
    TableDef usersCreated = startDef("Users", 1, 4, current("Users").fields,
                                     {primaryOn("LoginID"), indexOn("LastIn", "LastIn"),
                                      indexOn("LastOut", "LastOut"), indexOn("LoginID", "LoginID")});
    h << TableHistory{QStringLiteral("Users"),
                      startDef("Users", 1, 2, current("Users").fields, {primaryOn("LoginID")}),
                      {},
                      {step({{1, 2}}, {1, 3}, {addIndex(indexOn("LastOut", "LastOut"))}),
                       step({{1, 3}}, {1, 4}, {addIndex(indexOn("LastIn", "LastIn"))}),
                       step({{1, 4}}, {1, 5}, {addIndex(curIndex("Users", "LastInLastOut"))})},
                      usersCreated};

    // AvailableFrom and AvailableTo arrive at 1.2 and go at 1.4, so they are written out with
    // typed. In step 1.4 the insert at 10 comes before the one at 3: EMail lands in front of
    // Notes, which stood at 10, and Department then moves both up by one, to 11 and 12. The drops
    // go by name and need no positions. InstructorHours needs the two time fields, so it runs
    // while they still exist.
    h << TableHistory{
        QStringLiteral("Instructors"),
        startDef("Instructors", 1, 0,
                 {text("Instructor", 15, true), cur("Instructors", "Name"), cur("Instructors", "Classifications"),
                  cur("Instructors", "Phone"), cur("Instructors", "Address1"), cur("Instructors", "Address2"),
                  cur("Instructors", "Notes")},
                 {primaryOn("Instructor")}),
        {{0, 0}},
        {step({{0, 0}, {1, 0}}, {1, 1}, {add(cur("Instructors", "ClassQualifications"))}),
         step({{1, 1}}, {1, 2},
              {insert(7, cur("Instructors", "State")), insert(8, cur("Instructors", "PostalCode")),
               add(cur("Instructors", "Priority")), add(typed("AvailableFrom", FieldType::Time)),
               add(typed("AvailableTo", FieldType::Time))},
              StepConversion::Qualifications),
         step({{1, 2}}, {1, 3},
              {rename(1, "InstructorID"), insert(7, cur("Instructors", "City")), add(cur("Instructors", "MaxClassSize")),
               add(cur("Instructors", "MaxClasses")), indexFields("", "InstructorID"),
               addIndex(curIndex("Instructors", "Priority")), addIndex(curIndex("Instructors", "ClassQualifications")),
               addIndex(curIndex("Instructors", "MaxClassSize")), addIndex(curIndex("Instructors", "MaxClasses"))}),
         step({{1, 3}}, {1, 4},
              {insert(10, cur("Instructors", "EMail")), insert(3, cur("Instructors", "Department")),
               drop("AvailableTo"), drop("AvailableFrom")},
              StepConversion::InstructorHours)},
        {}};

    h << TableHistory{QStringLiteral("Groups"),
                      startDef("Groups", 1, 0, {cur("Groups", "Group"), cur("Groups", "Grade")}, {primaryOn("Group")}),
                      {},
                      {step({{1, 0}}, {1, 1}, {add(cur("Groups", "Capacity")), addIndex(curIndex("Groups", "Capacity"))}),
                       step({{1, 1}}, {1, 2},
                            {add(cur("Groups", "Priority")), add(cur("Groups", "Color")),
                             addIndex(curIndex("Groups", "Priority")), addIndex(curIndex("Groups", "GradePriority"))})},
                      {}};

    TableDef requirements = startDef("Requirements", 1, 0, current("Requirements").fields, {});
    // Index 7 here is the field at position 8, the one require(8, "0") changes at 1.2. The fields
    // are copied from today's definition, so required and the default are taken off to get the
    // older form. If the current fields change places, both numbers have to follow.
    requirements.fields[7].required = false;
    requirements.fields[7].defaultValue.clear();
    h << TableHistory{QStringLiteral("Requirements"),
                      requirements,
                      {},
                      {step({{1, 0}}, {1, 1}, {addIndex(curIndex("Requirements", "ClassType"))}),
                       step({{1, 1}}, {1, 2}, {require(8, "0")})},
                      {}};

    h << unchanged("WaitingList");
    h << unchanged("Transcripts");
    // Tables that have kept their first layout; they are made when missing, like the others.
    for (const char* t : {"AccountsReceivable", "Buildings", "Holidays", "Security", "StudentDiscipline",
                          "StudentHealth", "Terms"})
        h << unchanged(t);
    return h;
}

[[noreturn]] void fail(const TableDef& def, const QString& what) {
    throw EngineError(EngineCode::General, QStringLiteral("Table %1: %2").arg(def.name, what));
}

int positionIndex(const TableDef& def, int position) {
    // Accepts 1 to fields.size(), the places of existing fields. InsertField has its own test
    // because it may also append.
    if (position < 1 || position > def.fields.size())
        fail(def, QStringLiteral("no field at position %1").arg(position));
    return position - 1;
}

// The reference points into def.indexes and holds until that list changes. An empty name picks the
// primary index by its flag; other names skip it, so a plain index called LoginID is not confused
// with the primary one.
IndexDef& findIndex(TableDef& def, const QString& name) {
    for (IndexDef& i : def.indexes)
        if (name.isEmpty() ? i.primary : (!i.primary && i.name.compare(name, Qt::CaseInsensitive) == 0)) return i;
    fail(def, QStringLiteral("no index %1").arg(name.isEmpty() ? QStringLiteral("(primary)") : name));
}

} // namespace

const QList<TableHistory>& SchemaHistory() {
    // Built on the first call, once even with several threads, and not changed afterwards; the
    // pointers FindTableHistory returns rely on that.
    static const QList<TableHistory> h = buildHistory();
    return h;
}

const TableHistory* FindTableHistory(const QString& table) {
    for (const TableHistory& h : SchemaHistory())
        if (h.table.compare(table, Qt::CaseInsensitive) == 0) return &h;
    return nullptr;
}

// Takes the changes strictly in order on a copy, so the caller's definition is left as it was even
// when a change throws. Whether the definition is at one of the step's from versions is for the
// caller to check: the target version is set here whatever the old one was.
TableDef ApplySchemaStep(const TableDef& before, const SchemaStep& step, QList<int>* sources) {
    TableDef def = before;
    // src runs beside def.fields: an insert, append or removal must be made in both, or rows would
    // be copied from the wrong column. For the GradeBook step to 1.1, with five fields before it,
    // the result is 0, -1, 1, 2, 3, 4: ClassID is new and the rest follow their old places.
    QList<int> src;
    for (int i = 0; i < def.fields.size(); ++i)
        src << i;
    for (const FieldChange& c : step.changes) {
        switch (c.kind) {
        case K::RenameField: {
            const int i = positionIndex(def, c.position);
            const QString old = def.fields[i].name;
            def.fields[i].name = c.field.name;
            // Indexes follow the field to its new name.
            for (IndexDef& idx : def.indexes)
                for (QString& f : idx.fields)
                    if (f.compare(old, Qt::CaseInsensitive) == 0) f = c.field.name;
            break;
        }
        case K::ResizeField:
            def.fields[positionIndex(def, c.position)].size = c.field.size;
            break;
        case K::RequireField: {
            FieldDef& f = def.fields[positionIndex(def, c.position)];
            f.required = true;
            f.defaultValue = c.field.defaultValue;
            break;
        }
        case K::InsertField:
            // The place behind the last field, fields.size() + 1, is valid here, which is why
            // positionIndex cannot do this check.
            if (c.position < 1 || c.position > def.fields.size() + 1)
                fail(def, QStringLiteral("no place %1 for %2").arg(c.position).arg(c.field.name));
            def.fields.insert(c.position - 1, c.field);
            src.insert(c.position - 1, -1);
            break;
        case K::AddField:
            def.fields << c.field;
            src << -1;
            break;
        case K::DeleteField: {
            // Indexes that name the field are not touched; the step has to remove or change them
            // itself, as the Students step to 1.3 does with dropIndex.
            const int i = def.fieldIndex(c.name);
            if (i < 0) fail(def, QStringLiteral("no field %1").arg(c.name));
            def.fields.removeAt(i);
            src.removeAt(i);
            break;
        }
        case K::AddIndex:
            def.indexes << c.index;
            break;
        case K::SetIndexFields:
            findIndex(def, c.name).fields = c.index.fields;
            break;
        case K::SetIndexCaseless: {
            IndexDef& i = findIndex(def, c.name);
            // Descending is cleared and unique kept just for a primary index, so a non-primary
            // index that was unique stops being so.
            i.caseInsensitive = true;
            i.descending = false;
            i.unique = i.primary;
            break;
        }
        case K::DeleteIndex: {
            IndexDef& i = findIndex(def, c.name);
            // The loop in findIndex has already detached the list, so data() returns the same
            // buffer the reference points into and the pointer difference is the index's place.
            def.indexes.removeAt(int(&i - def.indexes.data()));
            break;
        }
        }
    }
    def.major = step.to.major;
    def.minor = step.to.minor;
    if (sources) *sources = src;
    return def;
}

// Replays the steps from the starting definition until the version matches: Students 1.3 begins at
// 1.0 and takes the steps to 1.1, 1.2 and 1.3. One pass is enough because the steps are in
// ascending order.
TableDef DefinitionAtVersion(const QString& table, int major, int minor, bool created) {
    const TableHistory* h = FindTableHistory(table);
    if (!h) throw EngineError(EngineCode::NotFound, QStringLiteral("Table %1 has no history").arg(table));
    const SchemaVersion wanted{major, minor};
    // A table without a creation definition falls back to its start even when created is asked
    // for. Users begins at 1.4 when created, so asking for 1.3 that way ends in the throw below.
    TableDef def = created && !h->created.name.isEmpty() ? h->created : h->start;
    SchemaVersion at{def.major, def.minor};
    // An alias is the starting layout under another number, so just the version is changed:
    // Students 0.0 is the 1.0 layout marked 0.0.
    if (!created && h->startAliases.contains(wanted)) {
        def.major = wanted.major;
        def.minor = wanted.minor;
        return def;
    }
    if (at == wanted) return def;
    for (const SchemaStep& s : h->steps) {
        if (!s.from.contains(at)) continue;
        def = ApplySchemaStep(def, s);
        at = s.to;
        if (at == wanted) return def;
    }
    throw EngineError(EngineCode::NotFound,
                      QStringLiteral("Table %1 has no version %2").arg(table, wanted.text()));
}

// Gives an empty list for an unknown table, where DefinitionAtVersion throws. For Students it runs
// 0.0, 1.0, 1.1 and on to 1.8.
QList<SchemaVersion> KnownVersions(const QString& table) {
    QList<SchemaVersion> out;
    const TableHistory* h = FindTableHistory(table);
    if (!h) return out;
    out << h->startAliases << SchemaVersion{h->start.major, h->start.minor};
    for (const SchemaStep& s : h->steps)
        out << s.to;
    return out;
}

} // namespace qv
