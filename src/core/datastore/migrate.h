#pragma once

// Moving a school's data from one database to another (its own file to a server and back).
//
//   qv::TDatabase source, target;  // both connected; target empty
//   const qv::CopyReport r = qv::CopySchool(source, target);  // throws EngineError / CopyError
//   r.rows["Students"] -> rows copied

#include <QMap>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qv {

class TDatabase;

// A copy refused or stopped; what() and message() say why. Nothing was kept in the target.
class CopyError : public std::runtime_error {
public:
    explicit CopyError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct CopyReport {
    QMap<QString, qint64> rows; // every table of the definitions, with the rows it holds now
    QStringList leftBehind;     // tables of the source the program does not know (not copied)
};

// Copies every table of the definitions from `source` into the empty `target`, in one target
// transaction while the source is held against writers: each table made from its definition,
// its rows copied as stored, the engine's numbering moved past the copied numbers, and the rows
// of each table counted on both sides. Refused (CopyError) when the target holds any table, when
// a source table is at another version than this program's (upgrade it first) or has columns
// the definitions do not know; a count that differs rolls everything back.
CopyReport CopySchool(TDatabase& source, TDatabase& target);

} // namespace qv
