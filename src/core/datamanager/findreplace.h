#pragma once

// Finding and replacing a text in one field of a table component, for the data manager's Find
// and Replace dialogs.
//
//   t.first();
//   bool hit = qv::FindInTable(t, "Description", "lab", {.matchCase = false}, /*stepFirst*/ false);
//   if (!hit) MsgBox(qv::NoMatchesText(), Warning);    // the cursor is back where it was
//   qv::ReplaceInTable(t, "Description", "lab", "Laboratory");   // the next hit, edited and posted
//   qint64 n = qv::ReplaceAllInTable(t, "Description", "lab", "Laboratory");
//
// A protected card field never matches: searching must not reveal what the window hides.

#include <QString>

namespace qv {

class TTable;

struct FindOptions {
    bool matchCase = false;
    bool down = true;
};

// "No matches found."
QString NoMatchesText();

// Whether the field's value contains the text (in upper case on both sides without matchCase).
bool FieldMatches(const TTable& table, const QString& field, const QString& text, bool matchCase);

// Searches from the current row (after one step in the search direction when stepFirst) towards
// the end or the start; stops on the first row whose field matches. Without a hit the row that
// was current before the search is current again and the result is false.
bool FindInTable(TTable& table, const QString& field, const QString& text, const FindOptions& options,
                 bool stepFirst);

// Searches downwards from the current row (itself included) ignoring case; on the first hit
// replaces the first occurrence of the text in the field, ignoring case, and posts the row.
// False, with the starting row current again, when nothing matched. Throws what the edit or the
// post throws (the row is then left as it was).
bool ReplaceInTable(TTable& table, const QString& field, const QString& text, const QString& replacement);

// Replaces every occurrence of the text in the field of every row with one update statement and
// returns the rows changed; the table is refreshed afterwards. Text fields only: others throw
// EngineError (InvalidValue), as would a value that no longer fits, with nothing changed.
qint64 ReplaceAllInTable(TTable& table, const QString& field, const QString& text, const QString& replacement);

} // namespace qv
