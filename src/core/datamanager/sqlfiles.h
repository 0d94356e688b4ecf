#pragma once

// SQL files of the data manager: a file whose text reads rows is opened into the grid, a file
// that changes rows is executed; each refuses the other kind by a plain word test on its text.
//
//   QString text, why;
//   if (!qv::ReadSqlFile(file, &text, &why)) ... why ...
//   if (QString no = qv::RefuseToOpenSql(text); !no.isEmpty()) MsgBox(no, Warning);
//   else { dm.qry.setSql(text); dm.qry.open(); }
//   if (QString no = qv::RefuseToExecuteSql(text); no.isEmpty()) qv::ExecuteSqlText(dm, text);

#include <QString>

namespace qv {

class TDM;

// The file's text (UTF-8). False with *error set when it cannot be read or is not text.
bool ReadSqlFile(const QString& fileName, QString* text, QString* error);
// "Execute queries can only be executed not opened." when the upper-cased text contains INSERT,
// UPDATE or DELETE anywhere (even inside a name); "" otherwise.
QString RefuseToOpenSql(const QString& text);
// "SELECT Queries cannot be executed only opened." when the trimmed, upper-cased text contains
// SELECT anywhere; "" otherwise.
QString RefuseToExecuteSql(const QString& text);
// Runs the statement on the general query, then closes every table of the database (they are
// reopened by their users) and announces that any table may have changed. Returns the rows
// changed; throws EngineError with nothing changed when the statement fails.
qint64 ExecuteSqlText(TDM& dm, const QString& text);

} // namespace qv
