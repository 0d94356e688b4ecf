#pragma once

// What the data manager shows: the 24 entries of its "Select Data to View" list and one form
// page per editable table. A form page is described here (labels, control kinds, lookups,
// picker buttons); the fields' types, sizes and required flags come from the schema.
//
//   for (const qv::DataViewEntry& e : qv::DataViewEntries()) list << qv::ListCaption(e.table);
//   for (const qv::FormPageDef& p : qv::FormPages())
//       for (const qv::FormField& f : p.fields) ... qv::FieldLabel(p, f) ...

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct DataViewEntry {
    QString caption; // English caption without renamed terms
    QString table;   // empty for the SQL file entry
};

// The list's 24 entries, in list order; entry SqlFileEntry shows the result of a SQL file.
const QList<DataViewEntry>& DataViewEntries();
constexpr int SqlFileEntry = 23;
// The list index of a table ("Classes" -> 4); -1 when the list has no entry for it.
int DataViewIndexOf(const QString& table);

enum class FormFieldKind {
    Edit,   // a line edit
    Lookup, // a drop-down of the lookup table's rows; stores its key
    List,   // a drop-down of fixed choices that accepts typed text; stores the text
    Date,   // TDBDateTimePicker
    Check,  // a check box; the label is its caption
    Radio,  // fixed choices; the first stores false, the second true
};

enum class FieldButton { None, Days, ClassTypes, Color };

// Which renamable term, if any, replaces the fixed word of a label or caption.
enum class TermText {
    None,
    ClassColon,      // class term + ":"
    TermColon,       // term term + ":"
    RoomColon,       // room term + ":"
    InstructorColon, // instructor term + ":"
    ClassTypeUpper,  // class term + " " + "Type"
    ClassTypeLower,  // class term + " " + "type:"
    StudentId,       // student term + " " + "ID:"
    InstructorId,    // instructor term + " " + "ID:"
};

struct FormField {
    QString label; // English label, "" for a control without one
    QString field;
    FormFieldKind kind = FormFieldKind::Edit;
    int column = 0; // 0 left, 1 right
    bool readOnly = false;
    TermText term = TermText::None;
    FieldButton button = FieldButton::None;
    // Lookup: the table, its key field and the columns the drop-down shows. A lookup of the
    // distinct room types has lookupTable "Rooms" and roomTypes set.
    QString lookupTable;
    QString lookupKey;
    QStringList lookupShow;
    bool roomTypes = false;
    // List and Radio: the choices. With storeIndex the field holds the chosen position.
    QStringList items;
    bool storeIndex = false;
};

struct FormPageDef {
    QString caption; // English caption without renamed terms
    QString table;
    QList<FormField> fields;
    // Lookup tables opened when the page is shown (besides the page's own table).
    QStringList lookupTables;
    bool roomTypes = false; // the page uses the room-type list (re-read when shown)
};

// The form pages, in tab order after the Detail page.
const QList<FormPageDef>& FormPages();
// The page of a table; null when it has none (Availability, Security, Users).
const FormPageDef* FormPageFor(const QString& table);

// Captions with the renamable terms of the configuration (defaults when none is installed);
// every added word goes through TranslateText.
QString ListCaption(const QString& table);    // the list entry of a table ("" table: "SQL File")
QString PageCaption(const FormPageDef& page); // the tab caption
QString FieldLabel(const FormField& field);

// Days text "Mo,We,Fr" from the picker's chosen codes, always in the order Su ... Sa, each once.
QString JoinDays(const QStringList& chosen);
// The day codes whose two letters occur in a field's text (those the picker starts with).
QStringList DaysInText(const QString& text);
// The comma-separated values of a text that equal one of the candidates, in candidate order.
QStringList ValuesInList(const QString& text, const QStringList& candidates);

// Colour fields hold a Windows colour value 0x00BBGGRR.
int ColorValueFromRgb(int red, int green, int blue);
void RgbFromColorValue(int value, int* red, int* green, int* blue);

} // namespace qv
