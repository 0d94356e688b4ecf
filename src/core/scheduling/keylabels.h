#pragma once

// Readable labels shown beside the keys of the lists that windows offer (students, instructors,
// rooms, classes, class types, groups, terms). The key stays what is stored, passed and compared;
// the label is only shown beside it.

#include <QHash>
#include <QStringList>

namespace qv {

class TDM;

enum class LabelKind {
    Student,        // the student's name
    Group,          // the group's grade and how many students it holds
    Instructor,     // the instructor's name
    Room,           // description and capacity
    Class,          // description, days and time
    ClassWithSeats, // as Class, followed by the free seats (capacity minus enrolled)
    ClassType,      // description
    Term,           // description
};

// The labels of one list, read with a single query whatever the length of the list (a short list
// asks for its own keys, a long one reads the table through). A key without a row, or whose row
// has nothing to show, has no entry.
QHash<QString, QString> KeyLabels(TDM& dm, LabelKind kind, const QStringList& keys);

// Students, or groups when the lists hold groups.
inline LabelKind StudentLabelKind(bool groups) {
    return groups ? LabelKind::Group : LabelKind::Student;
}

// "KEY — label", or the key alone when the label is empty.
QString LabelledKey(const QString& key, const QString& label);

// The form in which type-to-search compares texts: case folded, accents removed.
QString SearchForm(const QString& text);

} // namespace qv
