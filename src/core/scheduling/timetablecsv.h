#pragma once

// The timetable of a data folder written as a CSV file without any window and without touching
// anybody's stored filter (the headless "quorvin export-csv" and scripts).
//
//   qv::TimetableFilterSpec spec;
//   spec.key = qv::TimetableFilterSpec::Key::Student; spec.value = "S001"; spec.term = "FALL";
//   QString error;
//   if (!qv::ExportTimetableCsv(folder, spec, "timetable.csv", &error)) ... error is one line

#include <QDate>
#include <QString>

namespace qv {

class TSchedule;

// One key selection and a term or date restriction, as the Schedule Filter dialog makes them.
struct TimetableFilterSpec {
    enum class Key { None, Student, Room, Class, Instructor, Sql };
    Key key = Key::None;
    QString value; // the key, or the SQL condition
    QString term;  // restricts to a term when not empty
    QDate date;    // restricts to the classes in effect on that date when valid (the term is ignored)

    // Sets the filter's expression, key fields and restriction as the dialog would.
    void applyTo(TSchedule& schedule) const;
};

// Fills the schedule grid of the data folder (its class times, day columns and cell template)
// for the filter and writes it as CSV (csvexport.h), replacing `outFile` atomically. On failure
// (not a data folder, a database error, an SQL condition the database rejects, a write error)
// nothing is written, *error gets a one-line reason and the result is false.
bool ExportTimetableCsv(const QString& folder, const TimetableFilterSpec& filter, const QString& outFile,
                        QString* error = nullptr);

} // namespace qv
