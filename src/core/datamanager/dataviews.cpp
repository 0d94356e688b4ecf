/*
 * Holds the fixed list of data views and the layouts of their form pages, and turns both into the
 * captions and labels a user sees. The layouts are built once, on first request, with English text
 * and a TermText marker where a renamable word belongs. PageCaption, ListCaption and FieldLabel
 * put in the configured terms at each call, so a changed term shows without rebuilding a page. The
 * functions at the end stand apart from this: they convert day lists, comma-separated values and
 * colors between one stored value and its parts.
 */
#include "core/datamanager/dataviews.h"

#include "core/config/config.h"
#include "core/config/translate.h"

namespace qv {
namespace {

using K = FormFieldKind;

// A small builder so that each page reads like its description.
struct F {
    FormField f;
    // The label is decoded as UTF-8 but the field name as Latin-1, so field names should stay
    // plain ASCII.
    F(const char* label, const char* field, K kind = K::Edit) {
        f.label = QString::fromUtf8(label);
        f.field = QString::fromLatin1(field);
        f.kind = kind;
    }
    // The setters return this same object so that calls can be chained. A chain usually starts on
    // a temporary, which lives only to the end of the full expression; the conversion to FormField
    // copies the result out in time. Do not store the returned reference.
    F& right() {
        f.column = 1;
        return *this;
    }
    F& readOnly() {
        f.readOnly = true;
        return *this;
    }
    F& term(TermText t) {
        f.term = t;
        return *this;
    }
    F& button(FieldButton b) {
        f.button = b;
        return *this;
    }
    // Makes the field a lookup whatever kind the constructor was given. The last argument is a
    // semicolon list: "StudentID;Name" becomes two shown fields, "Description" a list of one.
    F& lookup(const char* table, const char* key, const char* show) {
        f.kind = K::Lookup;
        f.lookupTable = QString::fromLatin1(table);
        f.lookupKey = QString::fromLatin1(key);
        f.lookupShow = QString::fromLatin1(show).split(QLatin1Char(';'));
        return *this;
    }
    // A lookup in Rooms where RoomType is both the key and the shown text, so it picks a type and
    // not a room. The flag sets it apart from a plain lookup, and page() passes it on to the whole
    // page.
    F& roomTypes() {
        f.kind = K::Lookup;
        f.lookupTable = QStringLiteral("Rooms");
        f.lookupKey = QStringLiteral("RoomType");
        f.lookupShow = {QStringLiteral("RoomType")};
        f.roomTypes = true;
        return *this;
    }
    // Only the payment type list sets storeIndex; the security, day and gender choices leave it
    // false.
    F& items(QStringList choices, bool storeIndex = false) {
        f.items = std::move(choices);
        f.storeIndex = storeIndex;
        return *this;
    }
    operator FormField() const { return f; }
};

FormPageDef page(const char* caption, const char* table, QList<FormField> fields, const char* lookups = "") {
    FormPageDef p;
    p.caption = QString::fromUtf8(caption);
    p.table = QString::fromLatin1(table);
    p.fields = std::move(fields);
    const QString l = QString::fromLatin1(lookups);
    // Splitting an empty text would give a list holding one empty name, so a page without lookups
    // skips this and keeps its list empty.
    if (!l.isEmpty()) p.lookupTables = l.split(QLatin1Char(';'));
    // One such field marks the whole page. Requirements relies on this, because its own lookup
    // list does not name Rooms.
    for (const FormField& f : p.fields)
        if (f.roomTypes) p.roomTypes = true;
    return p;
}

// Shows the ID together with the name; pages that show the ID alone spell out their own lookup.
// The return is by value because lookup() gives a reference to the temporary made here, and the
// caller can go on chaining, as Student Classes does with term().
F studentLookup(const char* label = "Student ID:") {
    return F(label, "StudentID").lookup("Students", "StudentID", "StudentID;Name");
}

// A table named in a lookup() must also be in the page's semicolon list, since page() does not
// collect it from the fields; roomTypes() fields are covered by their flag instead. Fields marked
// right() come after the others of their page. The captions are plain English here, because the
// pages outlive any change of the terms.
QList<FormPageDef> buildPages() {
    using T = TermText;
    using B = FieldButton;
    // Choices for the Day field of Schedule Times; JoinDays and DaysInText work with the
    // two-letter codes of dayCodes() instead.
    const QStringList days{"Monday", "Tuesday", "WednesDay", "Thursday", "Friday", "Saturday", "Sunday"};
    QList<FormPageDef> p;
    p << page("Accounts Receivable", "AccountsReceivable",
              {F("Invoice:", "Invoice").readOnly(), studentLookup(),
               F("Term:", "Term").lookup("Terms", "TermID", "Description"), F("Amount:", "Amount"),
               F("Invoice date:", "InvoiceDate", K::Date), F("Pay date:", "PayDate", K::Date),
               F("Payment type:", "PaymentType", K::List)
                   .items({"Cash", "Check", "Visa", "MC", "Amex", "Discover"}, true),
               F("Billing address:", "BillingAddress"), F("Notes:", "Notes"),
               F("Card number:", "CardNumber").right(), F("Car expire date:", "CardExpireDate").right(),
               F("Card security code:", "CardSecurityCode").right(),
               F("Authorization number:", "AuthorizationNumber").right(), F("Phone:", "Phone").right()},
              "Students;Terms");
    // The field and the key it points to can have different names: ClassID here holds a value of
    // the Class field in Classes.
    p << page("Attendance", "Attendance",
              {studentLookup(), F("Attendance date:", "AttendanceDate", K::Date),
               F("Class:", "ClassID").lookup("Classes", "Class", "Class;Description"),
               F("Instructor:", "InstructorID").lookup("Instructors", "InstructorID", "Name"),
               F("Notes:", "Note"), F("Partial day", "PartialDay", K::Check),
               F("Present", "Present", K::Check)},
              "Students;Classes;Instructors");
    p << page("Buildings", "Buildings", {F("Building ID:", "Building"), F("Description:", "Description")});
    // Room picks one room by RoomID, while Room type picks a type found among the rooms. The page
    // therefore lists Rooms as a lookup table and gets the roomTypes mark as well.
    p << page(
        "Classes", "Classes",
        {F("Class:", "Class").term(T::ClassColon),
         F("Class Type:", "ClassType").lookup("ClassTypes", "ClassType", "ClassType").term(T::ClassTypeUpper),
         F("Description:", "Description"),
         F("Term:", "Term").lookup("Terms", "TermID", "Description").term(T::TermColon),
         F("Room:", "Room").lookup("Rooms", "RoomID", "Description").term(T::RoomColon),
         F("Building:", "Building").lookup("Buildings", "Building", "Description"),
         F("E-mail:", "Email"),
         F("Capacity:", "Capacity"),
         F("Security:", "Security", K::List).items({"U", "A"}),
         F("Notes:", "Notes"),
         F("Start time:", "StartTime").right(),
         F("End time:", "EndTime").right(),
         F("Start date:", "StartDate", K::Date).right(),
         F("End date:", "EndDate", K::Date).right(),
         F("Days:", "Days").right().button(B::Days),
         F("Instructor:", "Instructor")
             .right()
             .lookup("Instructors", "InstructorID", "InstructorID;Name")
             .term(T::InstructorColon),
         F("Room type:", "RoomType").right().roomTypes(),
         F("Color:", "Color").right().button(B::Color),
         F("Credit Hours:", "CreditHours").right(),
         F("Required", "Required", K::Check).right()},
        "ClassTypes;Terms;Rooms;Buildings;Instructors");
    p << page("Schedule Times", "ClassTimes",
              {F("Start time:", "StartTime"), F("End time:", "EndTime"),
               F("Day:", "Day", K::List).items(days), F("Description:", "Description"),
               F("Break:", "Break", K::Check)});
    // Pre Reqs has a ClassTypes button and stays an edit field, as Class Qualifications does on
    // the Instructors page.
    p << page("Class Types", "ClassTypes",
              {F("Class Type:", "ClassType").term(T::ClassTypeUpper), F("Description:", "Description"),
               F("Grade:", "Grade"), F("Pre Reqs:", "PreReqs").button(B::ClassTypes),
               F("Color:", "Color").button(B::Color), F("Cost:", "Cost")});
    p << page("Grade Book", "GradeBook",
              {studentLookup(), F("Class:", "ClassID").lookup("Classes", "Class", "Class;Description"),
               F("Grade date:", "GradeDate", K::Date), F("Percent grade:", "PercentGrade"),
               F("Letter grade:", "LetterGrade"), F("Note:", "Note")},
              "Students;Classes");
    p << page("Groups", "Groups",
              {F("Group:", "Group"), F("Grade:", "Grade"), F("Capacity:", "Capacity"),
               F("Priority:", "Priority"), F("Color:", "Color").button(B::Color)});
    p << page("Holidays", "Holidays", {F("Holiday date:", "HolidayDate", K::Date), F("Holiday:", "Holiday")});
    p << page("Instructors", "Instructors",
              {F("Instructor ID:", "InstructorID").term(T::InstructorId), F("Name:", "Name"),
               F("Department:", "Department"), F("Classifications:", "Classifications"), F("Phone:", "Phone"),
               F("E-mail:", "EMail"), F("Notes:", "Notes"),
               F("Class Qualifications:", "ClassQualifications").button(B::ClassTypes),
               F("Priority:", "Priority"), F("Address1:", "Address1").right(),
               F("Address2:", "Address2").right(), F("City:", "City").right(), F("State:", "State").right(),
               F("Postal Code:", "PostalCode").right(), F("Max class size:", "MaxClassSize").right(),
               F("Max classes:", "MaxClasses").right()});
    // RoomType is a plain edit field here, and the roomTypes() lookups of Classes and Requirements
    // point at this same field.
    p << page("Rooms", "Rooms",
              {F("Room ID:", "RoomID").term(T::RoomColon), F("Description:", "Description"),
               F("Capacity:", "Capacity"), F("Room type:", "RoomType")});
    p << page("Requirements", "Requirements",
              {F("Class Type:", "ClassType").lookup("ClassTypes", "ClassType", "ClassType"),
               F("Number of classes:", "NumberOfClasses"),
               F("Instructor:", "InstructorID").lookup("Instructors", "InstructorID", "InstructorID;Name"),
               F("Room type:", "RoomType").roomTypes(), F("Days:", "Days").button(B::Days),
               F("Start time:", "StartTime"), F("End time:", "EndTime"),
               F("Class duration:", "ClassDuration")},
              "ClassTypes;Instructors");
    p << page("Students", "Students",
              {F("Student ID:", "StudentID").term(T::StudentId),
               F("Name:", "Name"),
               F("Grade:", "Grade"),
               F("Group:", "Group").lookup("Groups", "Group", "Group"),
               F("Classifications:", "Classifications"),
               F("Phone:", "Phone"),
               F("Phone2:", "Phone2"),
               F("Phone3:", "Phone3"),
               F("Phone4:", "Phone4"),
               F("Address1:", "Address1"),
               F("Address2:", "Address2"),
               F("Notes:", "Notes"),
               F("City:", "City").right(),
               F("State:", "State").right(),
               F("Postal Code:", "PostalCode").right(),
               F("Alt Address1:", "AltAddress1").right(),
               F("Alt Address2:", "AltAddress2").right(),
               F("Birth date:", "BirthDate", K::Date).right(),
               F("Start date:", "StartDate", K::Date).right(),
               F("End date:", "EndDate", K::Date).right(),
               F("Priority:", "Priority").right(),
               F("Ethnicity:", "Ethnicity").right(),
               F("Gender", "Gender", K::Radio).right().items({"Male", "Female"}),
               F("Color:", "Color").right().button(B::Color)},
              "Groups");
    p << page("Student Classes", "StudentClasses",
              {studentLookup().term(T::StudentId),
               F("Class:", "Class").lookup("Classes", "Class", "Class;Description").term(T::ClassColon),
               F("Paid", "Paid", K::Check)},
              "Students;Classes");
    p << page("Student Discipline", "StudentDiscipline",
              {F("Student ID:", "StudentID").lookup("Students", "StudentID", "StudentID").term(T::StudentId),
               F("", "DisciplineDate", K::Date), F("Notes:", "Notes")},
              "Students");
    p << page("Student Health", "StudentHealth",
              {F("Student ID:", "StudentID").lookup("Students", "StudentID", "StudentID").term(T::StudentId),
               F("", "VisitDate", K::Date), F("Notes:", "Notes")},
              "Students");
    // Class in this table refers to a class type, so its lookup goes to ClassTypes. The field of
    // the same name in StudentClasses refers to Classes; do not copy one lookup to the other.
    p << page("Student Pre-reqs", "StudentPreReqs",
              {F("Student ID:", "StudentID").lookup("Students", "StudentID", "StudentID").term(T::StudentId),
               F("Class type:", "Class")
                   .lookup("ClassTypes", "ClassType", "ClassType;Description")
                   .term(T::ClassTypeLower)},
              "Students;ClassTypes");
    p << page("Terms", "Terms", {F("Term ID:", "TermID"), F("Description:", "Description")});
    p << page("Transcripts", "Transcripts",
              {F("Student ID:", "StudentID").lookup("Students", "StudentID", "StudentID").term(T::StudentId),
               F("Class type:", "ClassType")
                   .lookup("ClassTypes", "ClassType", "ClassType;Description")
                   .term(T::ClassTypeLower),
               F("Complete date:", "CompleteDate", K::Date)},
              "Students;ClassTypes");
    p << page("Waiting List", "WaitingList",
              {F("Student ID:", "StudentID").lookup("Students", "StudentID", "StudentID").term(T::StudentId),
               F("Class type:", "ClassType")
                   .lookup("ClassTypes", "ClassType", "ClassType;Description")
                   .term(T::ClassTypeLower),
               F("Request date:", "RequestDate", K::Date)},
              "Students;ClassTypes");
    return p;
}

// The defaults apply when no configuration is installed.
struct Terms {
    QString student = QStringLiteral("Student"), cls = QStringLiteral("Class"),
            instructor = QStringLiteral("Instructor"), room = QStringLiteral("Room"),
            term = QStringLiteral("Term");
};

// Reads the configuration at each call and caches nothing, so callers see a renamed term at once.
Terms terms() {
    Terms t;
    if (hasConfig()) {
        const TConfig& c = config();
        // Assigned by position, so the order must stay that of the members: student, class,
        // instructor, room, term.
        t = {c.StudentTerm, c.ClassTerm, c.InstructorTerm, c.RoomTerm, c.TermTerm};
    }
    return t;
}

// The order, Sunday first, is also the order of the results of JoinDays and DaysInText.
const QStringList& dayCodes() {
    static const QStringList codes{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    return codes;
}

} // namespace

// A row's position is the index that DataViewIndexOf returns, and ListCaption reaches the SQL File
// row through SqlFileEntry, so adding or moving rows must keep that constant in step.
// Availability, Security, Users and SQL File have no form page.
const QList<DataViewEntry>& DataViewEntries() {
    static const QList<DataViewEntry> entries = [] {
        const char* pairs[][2] = {{"Accounts Receivable", "AccountsReceivable"},
                                  {"Attendance", "Attendance"},
                                  {"Availability", "Availability"},
                                  {"Buildings", "Buildings"},
                                  {"Classes", "Classes"},
                                  {"Schedule Times", "ClassTimes"},
                                  {"Class Types", "ClassTypes"},
                                  {"Grade Book", "GradeBook"},
                                  {"Groups", "Groups"},
                                  {"Holidays", "Holidays"},
                                  {"Instructors", "Instructors"},
                                  {"Requirements", "Requirements"},
                                  {"Rooms", "Rooms"},
                                  {"Security", "Security"},
                                  {"Students", "Students"},
                                  {"Student Classes", "StudentClasses"},
                                  {"Student Discipline", "StudentDiscipline"},
                                  {"Student Health", "StudentHealth"},
                                  {"Student Pre-reqs", "StudentPreReqs"},
                                  {"Terms", "Terms"},
                                  {"Transcripts", "Transcripts"},
                                  {"Users", "Users"},
                                  {"Waiting List", "WaitingList"},
                                  {"SQL File", ""}};
        QList<DataViewEntry> list;
        for (const auto& p : pairs)
            list << DataViewEntry{QString::fromLatin1(p[0]), QString::fromLatin1(p[1])};
        return list;
    }();
    return entries;
}

int DataViewIndexOf(const QString& table) {
    const auto& entries = DataViewEntries();
    // An empty name must not match, or it would find the SQL File entry, whose table is empty.
    for (int i = 0; i < entries.size(); ++i)
        if (!table.isEmpty() && entries[i].table.compare(table, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Built on the first call and never changed afterwards, so the pointers that FormPageFor hands out
// stay valid as long as the list exists.
const QList<FormPageDef>& FormPages() {
    static const QList<FormPageDef> pages = buildPages();
    return pages;
}

// Null for a table without a page, Users for example, so the result needs a check before use.
const FormPageDef* FormPageFor(const QString& table) {
    for (const FormPageDef& p : FormPages())
        if (p.table.compare(table, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

namespace {

// The caption of a table's list entry and page where a renamed term applies; "" where none does.
QString termCaption(const QString& table) {
    const Terms t = terms();
    const QString sp = QStringLiteral(" ");
    // These comparisons heed case, unlike DataViewIndexOf, so a table name must be spelled as in
    // DataViewEntries to get its renamed caption.
    if (table == QLatin1String("Classes")) return PluralTerm(t.cls);
    if (table == QLatin1String("Instructors")) return PluralTerm(t.instructor);
    if (table == QLatin1String("Rooms")) return PluralTerm(t.room);
    if (table == QLatin1String("Students")) return PluralTerm(t.student);
    if (table == QLatin1String("ClassTypes")) return t.cls + sp + TranslateText(QStringLiteral("Types"));
    // Only the last word takes the plural: the terms "Pupil" and "Course" give "Pupil Courses"
    // when the ending is untranslated.
    if (table == QLatin1String("StudentClasses")) return t.student + sp + PluralTerm(t.cls);
    if (table == QLatin1String("StudentDiscipline"))
        return t.student + sp + TranslateText(QStringLiteral("Discipline"));
    if (table == QLatin1String("StudentHealth"))
        return t.student + sp + TranslateText(QStringLiteral("Health"));
    if (table == QLatin1String("StudentPreReqs"))
        return t.student + sp + TranslateText(QStringLiteral("Pre-reqs"));
    return {};
}

} // namespace

QString ListCaption(const QString& table) {
    // An empty name means the SQL File entry here, although DataViewIndexOf finds nothing for it.
    // A name that is not in the list is returned as its own caption.
    const int i = table.isEmpty() ? SqlFileEntry : DataViewIndexOf(table);
    if (i < 0) return table;
    // Handled here and not in termCaption, so the renamed plural goes to the list entry while
    // PageCaption keeps the page's fixed caption.
    if (table == QLatin1String("Terms")) return PluralTerm(terms().term);
    const QString c = termCaption(table);
    return c.isEmpty() ? DataViewEntries()[i].caption : c;
}

QString PageCaption(const FormPageDef& page) {
    // Empty when no term applies to the table, and also when a plural was asked of an empty term;
    // the fixed caption serves in both cases.
    const QString c = termCaption(page.table);
    return c.isEmpty() ? page.caption : c;
}

QString FieldLabel(const FormField& field) {
    const Terms t = terms();
    const QString sp = QStringLiteral(" ");
    const QString colon = QStringLiteral(":");
    // A marked field drops its own label entirely. With the class term "Course" and no
    // translation, ClassColon gives "Course:" and ClassTypeLower gives "Course type:".
    switch (field.term) {
    case TermText::None:
        return field.label;
    case TermText::ClassColon:
        return t.cls + colon;
    case TermText::TermColon:
        return t.term + colon;
    case TermText::RoomColon:
        return t.room + colon;
    case TermText::InstructorColon:
        return t.instructor + colon;
    case TermText::ClassTypeUpper:
        return t.cls + sp + TranslateText(QStringLiteral("Type"));
    case TermText::ClassTypeLower:
        return t.cls + sp + TranslateText(QStringLiteral("type:"));
    case TermText::StudentId:
        return t.student + sp + TranslateText(QStringLiteral("ID:"));
    case TermText::InstructorId:
        return t.instructor + sp + TranslateText(QStringLiteral("ID:"));
    }
    // Reached only by a value that none of the cases names.
    return field.label;
}

QString JoinDays(const QStringList& chosen) {
    QStringList out;
    // Walking the codes and not the choice puts the days in week order, drops unknown entries and
    // writes a repeated day once: {"We", "Mo"} gives "Mo,We".
    for (const QString& d : dayCodes())
        if (chosen.contains(d)) out << d;
    return out.join(QLatin1Char(','));
}

QStringList DaysInText(const QString& text) {
    QStringList out;
    // Looks for each code anywhere in the text, with case, so separators do not matter: "MoWeFr"
    // and "Mo,We,Fr" both give Mo, We and Fr. Full names such as "Monday" match by their first two
    // letters.
    for (const QString& d : dayCodes())
        if (text.contains(d)) out << d;
    return out;
}

QStringList ValuesInList(const QString& text, const QStringList& candidates) {
    QStringList values;
    // Spaces around the commas are ignored, but each piece is compared whole: "Art1, Music"
    // contains Music but not Art.
    for (const QString& v : text.split(QLatin1Char(',')))
        values << v.trimmed();
    QStringList out;
    // The result follows the order of the candidates and holds each value once; pieces of the text
    // that are no candidate are left out.
    for (const QString& c : candidates)
        if (values.contains(c) && !out.contains(c)) out << c;
    return out;
}

int ColorValueFromRgb(int red, int green, int blue) {
    // Red takes the lowest byte and blue the third. Red 255, green 128, blue 0 gives 255 + 128 *
    // 256 = 33023. Each part is cut to its low eight bits, so 256 becomes 0 and cannot spill into
    // the next color.
    return (red & 0xff) | ((green & 0xff) << 8) | ((blue & 0xff) << 16);
}

// Reverses ColorValueFromRgb: 33023 gives 255, 128 and 0. Bits above the third byte are ignored,
// and all three pointers must be valid because each is written without a check.
void RgbFromColorValue(int value, int* red, int* green, int* blue) {
    *red = value & 0xff;
    *green = (value >> 8) & 0xff;
    *blue = (value >> 16) & 0xff;
}

} // namespace qv
