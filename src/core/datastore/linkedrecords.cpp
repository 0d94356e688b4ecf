/*
 * Carries a changed master key over to the rows that refer to it, driven by a table of rules.
 * Three handlers per master table share one pending answer: the field change asks and records it,
 * the step before the write updates the linked tables, and the step after the post announces them.
 * The answer is tied to a row and its old key, so it cannot be applied to another edit.
 */
#include "core/datastore/linkedrecords.h"

#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/sqldialect.h"

#include "core/common/prompter.h"
#include "core/config/translate.h"

#include <memory>

namespace qv {
namespace {

LinkedColumn col(const char* table, const char* column) {
    return {QString::fromLatin1(table), QString::fromLatin1(column)};
}

// Fills KeyChangeRule by position, so the arguments must keep the order of its members; two
// swapped strings would still compile.
KeyChangeRule rule(const char* master, const char* key, const char* test, const char* index,
                   const char* field, const char* question, QList<LinkedColumn> updates) {
    return {QString::fromLatin1(master), QString::fromLatin1(key),   QString::fromLatin1(test),
            QString::fromLatin1(index),  QString::fromLatin1(field), QString::fromLatin1(question),
            std::move(updates)};
}

// Only the test table decides whether the user is asked, while the update list may name more
// tables. A class found in GradeBook but not in StudentClasses raises no question, and its rows
// are then left alone.
QList<KeyChangeRule> buildRules() {
    return {
        rule("Classes", "Class", "StudentClasses", "Class", "",
             "Do you wish to change this class in all linked tables as well?",
             {col("Attendance", "ClassID"), col("GradeBook", "ClassID"), col("StudentClasses", "Class"),
              col("StudentPreReqs", "Class")}),
        rule("Students", "StudentID", "StudentClasses", "", "",
             "Do you wish to change this student in all linked tables as well?",
             {col("AccountsReceivable", "StudentID"), col("Attendance", "StudentID"),
              col("GradeBook", "StudentID"), col("StudentClasses", "StudentID"),
              col("StudentDiscipline", "StudentID"), col("StudentHealth", "StudentID"),
              col("StudentPreReqs", "StudentID")}),
        rule("Terms", "TermID", "Classes", "", "Term",
             "Do you wish to change this term in all linked tables as well?",
             {col("AccountsReceivable", "Term"), col("Classes", "Term")}),
        rule("Instructors", "InstructorID", "Classes", "InstructorID", "",
             "Do you wish to change this instructor in all linked tables as well?",
             {col("Attendance", "InstructorID"), col("Classes", "Instructor"),
              col("Requirements", "InstructorID")}),
        rule("Buildings", "Building", "Classes", "", "Building",
             "Do you wish to change this building in all linked tables as well?",
             {col("Classes", "Building")}),
        rule(
            "ClassTypes", "ClassType", "Classes", "ClassType", "",
            "Do you wish to change this class type in all linked tables as well?",
            {col("Classes", "ClassType"), col("Requirements", "ClassType"), col("Transcripts", "ClassType")}),
        rule("Rooms", "RoomID", "Classes", "Room", "",
             "Do you wish to change this room in all linked tables as well?", {col("Classes", "Room")}),
        rule("Groups", "Group", "Students", "Group", "",
             "Do you wish to change this group in all linked tables as well?", {col("Students", "Group")}),
    };
}

// Whether a row of the rule's test table refers to the key. A private cursor does the search so
// that the shared components stay where the windows put them.
bool hasReferringRow(TDM& dm, const KeyChangeRule& r, const QString& key) {
    TTable test(dm.DB, r.testTable);
    dm.OpenTable(test);
    // A test table that cannot be opened counts as having no referring row, so the key changes
    // without a question.
    if (!test.active()) return false;
    // The field search takes precedence; the rule's index is used only when no test field is
    // named.
    if (!r.testField.isEmpty()) return test.locate(r.testField, key);
    test.setIndexName(r.testIndex);
    return test.findKey({key});
}

// The master row's pending answer: Yes given for this row and this old key.
struct Pending {
    bool yes = false;
    // Row and old key are compared again before the write, so a Yes left over from a cancelled
    // edit does not reach a different row.
    qint64 rowId = -1;
    QString oldKey;
    DataChanges written; // the linked tables updated, announced once the master row is posted
};

// Returns the notices of the tables it wrote.
DataChanges updateReferringRows(TDM& dm, const KeyChangeRule& r, const QString& oldKey,
                                const QString& newKey) {
    DataChanges written;
    TQuery& q = dm.qryRefInteg;
    for (const LinkedColumn& c : r.updates) {
        q.close();
        q.setSql(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                     .arg(SqlDialect::quote(c.table), SqlDialect::quote(c.column)));
        // Bind order follows the statement: the new key for SET first, then the old key for WHERE.
        q.addBindValue(newKey);
        q.addBindValue(oldKey);
        try {
            q.execSQL();
        } catch (const EngineError& e) {
            // Only a key violation is reworded, to name the linked table that refused the new key;
            // other errors pass on unchanged. Either way the exception stops the remaining
            // updates.
            if (e.code() != EngineCode::KeyViolation) throw;
            throw EngineError(
                EngineCode::KeyViolation,
                QStringLiteral("Key violation: table '%1' already has a row with this key").arg(c.table));
        }
        // Changes are collected, not announced here, because the master row's write can still fail
        // and undo them.
        written |= ChangeOfTable(c.table);
    }
    return written;
}

// The handlers hold the rule and the data module by reference, so both must outlive the table
// component's use of them. The shared pointer keeps the pending answer alive for as long as a
// handler exists.
void attach(TDM& dm, TTable& master, const KeyChangeRule& r) {
    auto pending = std::make_shared<Pending>();
    const QString key = r.keyField;

    master.addFieldChange(key, [&dm, &r, pending, key](TTable& t, const QString&, const QVariant&) {
        *pending = {};
        if (t.state() != TTable::State::Edit) return; // a new row refers to nothing yet
        const QString oldKey = t.oldValue(key).toString();
        // The earlier answer is already cleared at this point, so typing the old key back
        // withdraws a Yes. Changing A1 to B1 and then to C1 asks twice, both times about A1.
        if (oldKey.isEmpty() || oldKey == t.value(key).toString()) return;
        if (!hasReferringRow(dm, r, oldKey)) return;
        if (ConfirmBox(TranslateText(r.question), BtnYesNo) != BtnYes) return;
        *pending = {true, t.rowId(), oldKey, {}};
    });

    master.addBeforeWrite([&dm, &r, pending, key](TTable& t) {
        if (!pending->yes || t.state() != TTable::State::Edit || t.rowId() != pending->rowId) return;
        const QString oldKey = t.oldValue(key).toString();
        // The new key is read at write time, not taken from the moment of the answer, so the
        // linked rows get the value the master row is about to store.
        const QString newKey = t.value(key).toString();
        if (oldKey != pending->oldKey || oldKey == newKey) return;
        pending->written = updateReferringRows(dm, r, oldKey, newKey);
    });

    master.addAfterPost([&dm, pending](TTable&) {
        // Copied out and cleared before announcing, so that a listener which posts to this table
        // again does not find the old answer or notices.
        const DataChanges written = pending->written;
        *pending = {};
        dm.Changes.announce(written);
    });
}

} // namespace

// The list is built on first use and lives until the program ends. Attached handlers and
// KeyChangeRuleFor hand out references into it, so it must not be rebuilt or returned by value.
const QList<KeyChangeRule>& KeyChangeRules() {
    static const QList<KeyChangeRule> rules = buildRules();
    return rules;
}

const KeyChangeRule* KeyChangeRuleFor(const QString& masterTable) {
    for (const KeyChangeRule& r : KeyChangeRules())
        if (r.masterTable.compare(masterTable, Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

void AttachLinkedRecordRules(TDM& dm) {
    for (const KeyChangeRule& r : KeyChangeRules()) {
        // A master table for which the module has no component is skipped.
        if (TTable* master = dm.tableComponent(r.masterTable)) attach(dm, *master, r);
    }
}

} // namespace qv
