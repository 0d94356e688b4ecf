/*
 * Chooses one student, a term and one room from a data folder and exports a timetable for each as
 * CSV. The choice is made with a few queries over a connection that is closed before the exports,
 * which are given the folder and not the connection. What goes wrong on the way, engine errors
 * included, comes back as a result with one error text.
 */
#include "core/demo/headlessdemo.h"

#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/engineerror.h"
#include "core/scheduling/timetablecsv.h"

#include <QDir>

namespace qv {

namespace {

// A key such as "A 1/b" becomes "A_1_b". Letters outside ASCII are replaced too, and a slash
// cannot turn into a subfolder.
QString SafeName(const QString& key) {
    QString out;
    for (QChar c : key)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' ? c : QChar(u'_');
    return out;
}

// Works on a copy of the result, so a student, term or room already found is still reported beside
// the error.
HeadlessDemoResult Failed(HeadlessDemoResult r, const QString& error) {
    r.ok = false;
    r.error = error;
    return r;
}

} // namespace

HeadlessDemoResult RunHeadlessDemo(const QString& folder, const QString& outFolder) {
    HeadlessDemoResult r;
    const QString shown = QDir::toNativeSeparators(folder);
    if (folder.trimmed().isEmpty()) return Failed(r, QStringLiteral("%1 is not a data folder").arg(shown));
    if (const DataFolderCheck check = InspectDataFolder(folder); !check.ready())
        return Failed(r, check.describe(folder));
    try {
        TDatabase db;
        db.setDirectory(folder);
        db.connect();
        // The first enrolled student, the term of that student's first class, and the first room
        // used in that term.
        const QVariantList first = db.column(
            QStringLiteral("SELECT SC.StudentID FROM StudentClasses SC JOIN Classes C ON C.Class = SC.Class "
                           "ORDER BY SC.StudentID LIMIT 1"));
        if (first.isEmpty()) return Failed(r, QStringLiteral("%1 has no student with classes").arg(shown));
        r.student = first.front().toString();
        // The smallest term by key, which need not be the earliest by date. When none of the
        // student's classes has a term, the result is empty.
        r.term =
            db.scalar(QStringLiteral("SELECT min(C.Term) FROM StudentClasses SC JOIN Classes C ON C.Class = "
                                     "SC.Class WHERE SC.StudentID = ? AND C.Term IS NOT NULL"),
                      {r.student})
                .toString();
        // Without a term the room is taken from all classes.
        r.room = r.term.isEmpty()
                     ? db.scalar(QStringLiteral("SELECT min(Room) FROM Classes")).toString()
                     : db.scalar(QStringLiteral("SELECT min(Room) FROM Classes WHERE Term = ?"), {r.term})
                           .toString();
        db.disconnect();
        if (r.room.isEmpty()) return Failed(r, QStringLiteral("%1 has no class with a room").arg(shown));
    } catch (const EngineError& e) {
        return Failed(r, e.message());
    }

    const QString out =
        outFolder.trimmed().isEmpty() ? QDir(folder).filePath(QStringLiteral("Reports")) : outFolder;
    // Also succeeds when the folder is already there.
    if (!QDir().mkpath(out))
        return Failed(r,
                      QStringLiteral("The folder %1 could not be made").arg(QDir::toNativeSeparators(out)));
    // With a term the name ends in "-" and the term; without one, nothing is added after the key.
    const QString suffix = r.term.isEmpty() ? QString() : QLatin1Char('-') + SafeName(r.term);
    r.studentFile =
        QDir(out).absoluteFilePath(QStringLiteral("student-%1%2.csv").arg(SafeName(r.student), suffix));
    r.roomFile = QDir(out).absoluteFilePath(QStringLiteral("room-%1%2.csv").arg(SafeName(r.room), suffix));

    TimetableFilterSpec spec;
    spec.term = r.term;
    spec.key = TimetableFilterSpec::Key::Student;
    spec.value = r.student;
    QString error;
    if (!ExportTimetableCsv(folder, spec, r.studentFile, &error)) return Failed(r, error);
    // The term stays in the filter; only key and value change for the second export. If that one
    // fails, the student file is already written.
    spec.key = TimetableFilterSpec::Key::Room;
    spec.value = r.room;
    if (!ExportTimetableCsv(folder, spec, r.roomFile, &error)) return Failed(r, error);
    r.ok = true;
    return r;
}

} // namespace qv
