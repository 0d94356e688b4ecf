/*
 * Writes a school that was built in memory into the tables of a database, one block for each
 * table. A block opens an Inserter, which drops the table's indexes and prepares one INSERT, feeds
 * it rows, and hands it to the shared closing step, which makes the indexes again, records the row
 * count and moves the progress on. The small helpers at the top turn empty, invalid or negative
 * values into nulls on the way. Records refer to students, classes and courses by position, and
 * the positions become stored keys here. Errors and cancellation leave as exceptions, and no
 * transaction is begun or committed here.
 */
#include "core/common/progress.h"
#include "core/datastore/database.h"
#include "core/datastore/engineerror.h"
#include "core/demo/demobuild_p.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qv::demo {

namespace {

// Empty text is stored as null, so a column has one form of "nothing" instead of two.
QVariant Text(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}
// A null pointer becomes an empty string here and so a null in the table. Bytes above 127 are read
// as Latin-1.
QVariant Text(const char* s) {
    return Text(QString::fromLatin1(s));
}
// Year first with fixed widths, so that sorting the stored text also sorts the dates.
QVariant Day(const QDate& d) {
    return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}
QVariant TimeOfDay(const QTime& t) {
    return t.isValid() ? QVariant(t.toString(QStringLiteral("hh:mm:ss"))) : QVariant();
}
// Takes minutes since midnight, where a negative number means no time: 510 gives 08:30:00. A value
// of 1440 or more makes an invalid QTime and ends as null too.
QVariant Minutes(int m) {
    return m < 0 ? QVariant() : TimeOfDay(QTime(m / 60, m % 60));
}
// Zero is black, a real colour, so only a negative number stands for "no colour".
QVariant Colour(int bgr) {
    return bgr < 0 ? QVariant() : QVariant(bgr);
}

// One prepared INSERT reused for every row of a table. The table's indexes are set aside while
// it fills and made again at the end, which is several times quicker than keeping them current.
class Inserter {
public:
    // Takes the indexes off the table and prepares the INSERT. Afterwards the caller adds rows
    // with row() and must end with finish(), since this object holds the statements that bring the
    // indexes back.
    Inserter(TDatabase& db, const QString& table, const QStringList& columns)
        : m_db(db), m_table(table), m_query(db.sqlDatabase()) {
        QSqlQuery indexes(db.sqlDatabase());
        indexes.prepare(db.dialect().indexesQuery());
        indexes.addBindValue(table);
        if (!indexes.exec()) throw engineErrorFrom(indexes.lastError(), table);
        QStringList names;
        // Column 0 serves as the index name for the DROP and column 2 as the statement that
        // finish() runs to make it again.
        while (indexes.next()) {
            names << indexes.value(0).toString();
            m_indexes << indexes.value(2).toString();
        }
        // The names are read to the end and the query closed before the first DROP, because a
        // statement still reading the catalogue can block a change to it.
        indexes.finish();
        for (const QString& name : names)
            exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
        // The quotes are needed because a column such as Group is also an SQL keyword. Columns A
        // and B give ("A","B") and the marks (?,?).
        QStringList quoted, marks;
        for (const QString& c : columns) {
            quoted << QLatin1Char('"') + c + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        // The three texts go in with one arg() call, so a percent sign inside a name is not taken
        // for a further placeholder.
        const QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                .arg(table, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (!m_query.prepare(sql)) throw engineErrorFrom(m_query.lastError(), sql);
    }
    // Values are bound by position, so they must come in the same order and number as the columns
    // given to the constructor.
    void row(std::initializer_list<QVariant> values) {
        int i = 0;
        for (const QVariant& v : values)
            m_query.bindValue(i++, v);
        if (!m_query.exec()) throw engineErrorFrom(m_query.lastError(), m_table);
        // Reached only when the insert succeeded, so the count is of rows really written.
        ++m_count;
    }
    // Makes the indexes again; a unique index that finds a duplicate fails here.
    void finish() {
        // The INSERT is let go first, as a statement still active on the table can hold up the
        // making of an index.
        m_query.finish();
        for (const QString& sql : std::as_const(m_indexes))
            exec(sql);
        // With the list emptied, a second call has nothing left to make.
        m_indexes.clear();
    }
    int count() const { return m_count; }
    QString table() const { return m_table; }

private:
    // Runs a one-off statement on a query of its own, which leaves the prepared INSERT in m_query
    // as it is.
    void exec(const QString& sql) {
        QSqlQuery q(m_db.sqlDatabase());
        if (!q.exec(sql)) throw engineErrorFrom(q.lastError(), sql);
    }

    // Held by reference, so the database must outlive the inserter.
    TDatabase& m_db;
    // The statements that make the dropped indexes again, in the order they were listed.
    QStringList m_indexes;
    QString m_table;
    QSqlQuery m_query;
    int m_count = 0;
};

// Gives a course its department's colour, lightened by its place among the department's courses.
// The shade depends on the order of Courses(), so moving a course there can change the colours of
// others.
int CourseColour(size_t course) {
    const CourseDef& c = Courses()[course];
    const quint32 base = Departments()[size_t(DepartmentIndex(c.department))].rgb;
    // Later courses of a department in lighter shades of its colour.
    int k = 0;
    for (size_t i = 0; i < course; ++i)
        if (!qstrcmp(Courses()[i].department, c.department)) ++k;
    // The shares run 0, 0.18, 0.36, 0.54 and then start over, so the fifth course of a department
    // has the plain colour again.
    const double mix = (k % 4) * 0.18;
    // Moves one channel part of the way to 255 and puts it back in its place. A channel of 100
    // with a share of 0.18 gains int(27.9) and becomes 127; one at 255 stays there.
    auto channel = [&](int shift) {
        const int v = int((base >> shift) & 0xFF);
        return quint32(v + int((255 - v) * mix)) << shift;
    };
    // The channels occupy separate bits, so OR joins them into one value.
    return Bgr(channel(16) | channel(8) | channel(0));
}

// Puts the address on one line. Unlike the Text helper it does not give null: an empty address
// still yields the commas.
QString Billing(const Address& a) {
    return QStringLiteral("%1, %2, %3 %4").arg(a.street, a.city, a.state, a.postalCode);
}

} // namespace

// The tables go in alphabetical order, so rows that name a student, class or term are written
// before the row they name. A foreign key checked at once would refuse them. The progress, when
// there is one, moves 21 steps, one for each table.
DemoSchoolCounts WriteSchool(TDatabase& db, const School& school, Progress* progress) {
    DemoSchoolCounts counts;
    const auto& courses = Courses();
    const auto& terms = Terms();
    // Closes a table. The indexes come first, so a table whose unique index fails is not counted
    // as done.
    auto done = [&](Inserter& ins) {
        ins.finish();

        counts.tables.append({ins.table(), ins.count()});
        if (progress) {
            progress->setValue(progress->value() + 1);
            // Cancelling is looked at only here, between tables, when the table just filled has
            // its indexes back.
            if (progress->cancelled()) throw DemoError(QStringLiteral("The demo school was cancelled."));
        }
    };
    if (progress) progress->setText(QStringLiteral("Writing the tables"));
    // These two turn a position in the school's vectors into the key that is stored. The position
    // is not checked, so it must be in range.
    auto sid = [&](int s) { return school.students[size_t(s)].id; };
    auto cid = [&](int c) { return school.classes[size_t(c)].slot.key; };

    {
        // Each block has its own scope, so one table's prepared statement is gone before the next
        // table is begun.
        Inserter t(db, QStringLiteral("AccountsReceivable"),
                   {"StudentID", "Term", "Amount", "InvoiceDate", "PayDate", "PaymentType",
                    "AuthorizationNumber", "Phone", "BillingAddress"});
        for (const Invoice& i : school.invoices) {
            // Phone and billing address are copied from the student into every invoice row.
            const Student& s = school.students[size_t(i.student)];
            t.row({s.id, Text(terms[size_t(i.term)].id), i.amount, Day(i.invoiceDate), Day(i.payDate),
                   i.paymentType < 0 ? QVariant() : QVariant(i.paymentType), Text(i.authorization),
                   Text(s.address.phone), Billing(s.address)});
        }
        done(t);
    }
    {
        Inserter t(
            db, QStringLiteral("Attendance"),
            {"StudentID", "AttendanceDate", "ClassID", "InstructorID", "Note", "PartialDay", "Present"});
        // The instructor comes from the class and not from the attendance record. The flags are
        // written as integers.
        for (const Attendance& a : school.attendance)
            t.row({sid(a.student), Day(a.date), cid(a.cls),
                   Text(school.classes[size_t(a.cls)].slot.instructor), Text(a.note), int(a.partial),
                   int(a.present)});
        done(t);
    }
    {
        // Three kinds of entity share this table. The types 0, 1 and 2 passed below must agree
        // with EntityKind in availability.h, which the availability test uses to find the rows.
        Inserter t(db, QStringLiteral("Availability"),
                   {"EntityID", "EntityType", "Days", "TimeFrom", "TimeTo", "DateFrom", "DateTo"});
        // Both dates are left null, so these windows hold on any date.
        auto add = [&](const QString& id, int type, const std::vector<AvailRow>& rows) {
            for (const AvailRow& r : rows)
                t.row({id, type, Text(DaysText(r.days)), Minutes(r.fromMin), Minutes(r.toMin), QVariant(),
                       QVariant()});
        };
        for (const Instructor& i : school.instructors)
            add(i.id, 0, i.avail);
        for (const Room& r : school.rooms)
            add(r.id, 1, r.avail);
        for (const Student& s : school.students)
            add(s.id, 2, s.avail);
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("Buildings"), {"Building", "Description"});
        // The school holds only a number of buildings; the first that many entries of Buildings()
        // are written, so it must not exceed that list.
        for (int b = 0; b < school.buildings; ++b)
            t.row({Text(Buildings()[size_t(b)].code), Text(Buildings()[size_t(b)].description)});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("Classes"),
                   {"Class", "ClassType", "Description", "Term", "Room", "Capacity", "StartTime", "EndTime",
                    "StartDate", "EndDate", "Days", "Notes", "Instructor", "Building", "Email", "RoomType",
                    "Color", "CreditHours", "Required"});
        // Slot times are milliseconds since midnight: 28800000 is stored as 08:00:00.
        for (const Class& c : school.classes)
            t.row({c.slot.key, c.slot.classType, Text(c.description), Text(c.slot.term), Text(c.slot.room),
                   c.capacity, TimeOfDay(QTime::fromMSecsSinceStartOfDay(c.slot.startMs)),
                   TimeOfDay(QTime::fromMSecsSinceStartOfDay(c.slot.endMs)), Day(c.startDate), Day(c.endDate),
                   c.slot.days, Text(c.notes), Text(c.slot.instructor), Text(c.building), Text(c.email),
                   Text(c.roomType), Colour(c.color), c.creditHours, int(c.required)});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("ClassTimes"), {"StartTime", "EndTime", "Day", "Description", "Break"});
        // Day stays null, so the periods are written once and not again for each weekday.
        for (const PeriodDef& p : SchoolDay())
            t.row({TimeOfDay(p.start), TimeOfDay(p.end), QVariant(), Text(p.description), int(p.isBreak)});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("ClassTypes"),
                   {"ClassType", "Description", "PreReqs", "Grade", "Color", "Cost"});
        // Counted by position because CourseColour needs it. A grade of 0 means none and is stored
        // as null, while a cost of 0 stays 0.
        for (size_t i = 0; i < courses.size(); ++i) {
            const CourseDef& c = courses[i];
            t.row({Text(c.code), Text(c.description), Text(c.preReqs),
                   c.grade ? QVariant(c.grade) : QVariant(), CourseColour(i), c.cost});
        }
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("GradeBook"),
                   {"StudentID", "ClassID", "GradeDate", "PercentGrade", "LetterGrade", "Note"});
        for (const Grade& g : school.grades)
            t.row({sid(g.student), cid(g.cls), Day(g.date), g.percent, g.letter, Text(g.note)});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("Groups"), {"Group", "Grade", "Capacity", "Priority", "Color"});
        for (const Group& g : school.groups)
            t.row({g.key, g.grade, g.capacity, g.priority, Colour(g.color)});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("Holidays"), {"HolidayDate", "Holiday"});
        for (const HolidayDef& h : Holidays())
            t.row({Day(h.date), Text(h.name)});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("Instructors"),
                   {"InstructorID", "Name", "Department", "Classifications", "Phone", "Address1", "City",
                    "State", "PostalCode", "EMail", "Notes", "ClassQualifications", "Priority",
                    "MaxClassSize", "MaxClasses"});
        // The qualifications become one comma-separated text, and an empty list becomes null.
        // MaxClassSize is 0 for every instructor.
        for (const Instructor& i : school.instructors)
            t.row({i.id, i.name, Text(Departments()[size_t(i.department)].code), Text(i.classifications),
                   Text(i.address.phone), Text(i.address.street), Text(i.address.city), Text(i.address.state),
                   Text(i.address.postalCode), Text(i.email), Text(i.notes),
                   Text(i.qualifications.join(QLatin1Char(','))), i.priority, 0, i.maxClasses});
        done(t);
    }
    {
        Inserter t(
            db, QStringLiteral("Requirements"),
            {"ClassType", "NumberOfClasses", "RoomType", "Days", "StartTime", "EndTime", "ClassDuration"});
        // Every requirement gets the same span, 08:00 to 17:00; only count, room type, days and
        // duration vary.
        for (const Requirement& r : school.requirements)
            t.row({Text(courses[size_t(r.course)].code), r.count, Text(r.roomType), Text(r.days),
                   TimeOfDay(QTime(8, 0)), TimeOfDay(QTime(17, 0)), r.durationMinutes});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("Rooms"), {"RoomID", "Description", "RoomType", "Capacity"});
        for (const Room& r : school.rooms)
            t.row({r.id, r.description, Text(r.type), r.capacity});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("StudentClasses"), {"StudentID", "Class", "Paid", "Tentative"});
        // Tentative is 0 in every row.
        for (const Enrollment& e : school.enrollments)
            t.row({sid(e.student), cid(e.cls), int(e.paid), 0});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("StudentDiscipline"), {"StudentID", "DisciplineDate", "Notes"});
        for (const Note& n : school.discipline)
            t.row({sid(n.student), Day(n.date), Text(n.text)});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("StudentHealth"), {"StudentID", "VisitDate", "Notes"});
        for (const Note& n : school.health)
            t.row({sid(n.student), Day(n.date), Text(n.text)});
        done(t);
    }
    {
        Inserter pre(db, QStringLiteral("StudentPreReqs"), {"StudentID", "Class"});
        // One row for each completed course, from the same list that fills Transcripts below. The
        // Class column receives a course code here, not the key of a class.
        for (const Student& s : school.students)
            for (const Completed& c : s.completed)
                pre.row({s.id, Text(courses[size_t(c.course)].code)});
        done(pre);
    }
    {
        Inserter t(db, QStringLiteral("Students"),
                   {"StudentID", "Name", "Classifications", "Phone", "Address1", "City", "State",
                    "PostalCode", "Notes", "Group", "Grade", "Phone2", "Gender", "BirthDate", "Color",
                    "StartDate", "Priority"});
        // Priority follows from the grade: 9 gives 0 and 12 gives 3. Gender is the female flag
        // written as an integer.
        for (const Student& s : school.students)
            t.row({s.id, s.name, Text(s.classifications), Text(s.address.phone), Text(s.address.street),
                   Text(s.address.city), Text(s.address.state), Text(s.address.postalCode), Text(s.notes),
                   Text(s.group), s.grade, Text(s.phone2), int(s.female), Day(s.birthDate), Colour(s.color),
                   Day(s.startDate), s.grade - 9});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("Terms"), {"TermID", "Description"});
        // As with the buildings, the school holds a count, and the first entries of Terms() are
        // written.
        for (int i = 0; i < school.terms; ++i)
            t.row({Text(terms[size_t(i)].id), Text(terms[size_t(i)].description)});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("Transcripts"), {"StudentID", "ClassType", "CompleteDate"});
        for (const Student& s : school.students)
            for (const Completed& c : s.completed)
                t.row({s.id, Text(courses[size_t(c.course)].code), Day(c.date)});
        done(t);
    }
    {
        Inserter t(db, QStringLiteral("WaitingList"), {"StudentID", "ClassType", "RequestDate"});
        // The request keeps its time of day, so it is formatted here instead of through Day, which
        // would drop it.
        for (const Waiting& w : school.waiting)
            t.row({sid(w.student), Text(courses[size_t(w.course)].code),
                   w.requested.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
        done(t);
    }
    return counts;
}

} // namespace qv::demo
