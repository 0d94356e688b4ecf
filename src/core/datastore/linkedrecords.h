#pragma once

// What happens to referring rows when a master row's key changes or a master row is deleted.
// The tables declare no relations; rows refer to each other by key value.
//
// Key change: when the key of an existing row is edited and some row of the rule's test table
// refers to the old key, the user is asked (caption "Confirmation", Yes/No) whether to change
// the key in all linked tables. Yes: when the master row is posted, the referring columns are
// set to the new key, in the rule's order, in the same transaction as the master row's write.
// A failed statement or a failed write rolls back all of it; a cancelled edit changes nothing.
// A new row, an unchanged key or an old key nothing refers to asks nothing.
//
// Delete: deleting a master row neither checks nor changes the rows that refer to it; they
// keep the deleted key.
//
// The rules are attached by every data module when it is created (AttachLinkedRecordRules).

#include <QList>
#include <QString>

namespace qv {

class TDM;

struct LinkedColumn {
    QString table;
    QString column;
};

struct KeyChangeRule {
    QString masterTable; // "Classes"
    QString keyField;    // "Class"
    QString testTable;   // where a referring row is looked for
    // Index of the test table searched with the old key ("" = primary index); when testField is
    // set, the first row whose testField equals the old key exactly is looked for instead.
    QString testIndex;
    QString testField;
    QString question;            // English; shown through TranslateText
    QList<LinkedColumn> updates; // set to the new key, in this order
};

// The eight rules: Classes, Students, Terms, Instructors, Buildings, ClassTypes, Rooms, Groups.
const QList<KeyChangeRule>& KeyChangeRules();
const KeyChangeRule* KeyChangeRuleFor(const QString& masterTable);

// Attaches the key-change rules to the data module's master table components.
void AttachLinkedRecordRules(TDM& dm);

} // namespace qv
