#pragma once

// What the program shows a newcomer without a display: the timetable of one student and of one
// room of a data folder, written as CSV files.
//
//   qv::HeadlessDemoResult r = qv::RunHeadlessDemo(folder, {});   // into folder + "Reports/"
//   if (!r.ok) ... r.error is one line

#include <QString>

namespace qv {

struct HeadlessDemoResult {
    bool ok = false;
    QString error;
    QString student; // the student and room shown, and the term of their classes
    QString room;
    QString term;
    QString studentFile;
    QString roomFile;
};

// Picks the first student (in key order) with classes and the first room with classes of that
// student's first term, and writes both timetables for that term into `outFolder` (the data
// folder's "Reports" folder when empty; made when missing). The file names are made of the keys
// with every character other than letters, digits, '-' and '_' replaced by '_'.
HeadlessDemoResult RunHeadlessDemo(const QString& folder, const QString& outFolder);

} // namespace qv
