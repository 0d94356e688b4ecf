#pragma once

// The cell template: how the timetable, the schedule grid and the schedule reports show a class.
//
//   %Name%      a field: replaced by its value ("Class", "Room", "Instructor", "Notes", ...)
//   {...%F%...} a group: runs from "{" to the next "}"; shown (braces dropped, fields replaced)
//               only when the value of its first field is not empty; no field, or an empty
//               first field, yields nothing. Groups do not nest.
// A "%" without a closing "%", or a "{" without a "}" after it, is ordinary text. The template
// is read once from left to right and values are inserted literally.

#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

class TTable;

// The Classes columns the template can show.
struct CellTemplateClass {
    QString cls; // the key
    QString description;
    QString room;
    QString instructor;
    QString notes;
};

// A field's value: "Class" is the Description, or the key when the Description is empty;
// "ClassID" is the key; "Room", "Instructor" and "Notes" their columns; any other name (names
// are case-sensitive) is empty.
QString CellTemplateField(const CellTemplateClass& values, const QString& name);

// Expands a template with any source of field values.
QString ExpandCellTemplate(const QString& cellTemplate, const std::function<QString(const QString&)>& field);
QString ExpandCellTemplate(const QString& cellTemplate, const CellTemplateClass& values);
// Expands the template for the current row of a Classes table component.
QString ExpandCellTemplate(const QString& cellTemplate, const TTable& classes);

// The lines of an expanded template: split at CR LF, CR or LF; a final line break does not
// start another line.
QStringList CellTemplateLines(const QString& text);

} // namespace qv
