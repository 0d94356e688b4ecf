/*
 * Moves a table's cursor to rows whose field contains a text and rewrites that text, either in one
 * row through the table component or in the whole table by SQL. FindInTable and ReplaceInTable
 * share one cursor walk that begins at the current row, so a caller who wants the whole table must
 * position it first. ReplaceAllInTable needs no walk: it works on the database in one transaction
 * and carries renamed keys into the referring tables if the user agrees. Change notices and the
 * table's refresh come after the commit.
 */
#include "core/datamanager/findreplace.h"

#include "core/common/strings.h"
#include "core/datamanager/secretfields.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/linkedrecords.h"
#include "core/common/prompter.h"
#include "core/config/translate.h"

namespace qv {
namespace {

// Runs a walk of the cursor with the data-aware controls quiet; they follow once at the end.
template <typename F> auto quietly(TTable& table, F&& walk) {
    // The exception path enables the controls as well before rethrowing, or they would stay
    // frozen. The walk has to return a value, which is held until the controls are back on.
    table.disableControls();
    try {
        auto result = walk();
        table.enableControls();
        return result;
    } catch (...) {
        table.enableControls();
        throw;
    }
}

bool search(TTable& table, const QString& field, const QString& text, const FindOptions& options, bool stepFirst) {
    if (!table.hasRow()) return false;
    // Taken before the first step, so that a miss with stepFirst returns to the original row and
    // not to its neighbour.
    const qint64 start = table.rowId();
    const auto step = [&] { return options.down ? table.next() : table.prior(); };
    // With stepFirst, a first step that finds no row skips the loop and counts as a miss.
    bool onRow = !stepFirst || step();
    while (onRow) {
        if (FieldMatches(table, field, text, options.matchCase)) return true;
        onRow = step();
    }
    table.gotoRowId(start);
    return false;
}

} // namespace

QString NoMatchesText() {
    return QStringLiteral("No matches found.");
}

bool FieldMatches(const TTable& table, const QString& field, const QString& text, bool matchCase) {
    // Decided before the value is read, so a search on such a field misses on every row whatever
    // the text is.
    if (SecretFieldKind(table.tableName(), field) == SecretKind::ProtectedCard) return false;
    const QString value = table.text(field);
    // An empty text is contained in every value, so it matches the first row examined.
    return matchCase ? value.contains(text) : value.toUpper().contains(text.toUpper());
}

bool FindInTable(TTable& table, const QString& field, const QString& text, const FindOptions& options,
                 bool stepFirst) {
    table.fieldDef(field); // an unknown field throws before the cursor moves
    return quietly(table, [&] { return search(table, field, text, options, stepFirst); });
}

bool ReplaceInTable(TTable& table, const QString& field, const QString& text, const QString& replacement) {
    table.fieldDef(field);
    // The default options search downwards without regard to case, which agrees with
    // ReplaceTextNoCase below: for "lab", a row holding only "LAB" is both found and changed.
    if (!quietly(table, [&] { return search(table, field, text, FindOptions{}, false); })) return false;
    // Outside the try, because an edit that fails to start leaves nothing to cancel.
    table.edit();
    try {
        table.setValue(field, ReplaceTextNoCase(table.text(field), text, replacement));
        table.post();
    } catch (...) {
        table.cancel();
        throw;
    }
    return true;
}

qint64 ReplaceAllInTable(TTable& table, const QString& field, const QString& text, const QString& replacement) {
    const FieldDef& f = table.fieldDef(field);
    if (f.type != FieldType::String)
        throw EngineError(EngineCode::InvalidValue,
                          QStringLiteral("Replace All changes text fields only; '%1' is not one").arg(f.name));
    // Stricter than FieldMatches, which shuts out protected cards alone: here a secret field of
    // any kind is refused.
    if (SecretFieldKind(table.tableName(), f.name) != SecretKind::None)
        throw EngineError(EngineCode::InvalidValue,
                          QStringLiteral("Field '%1' cannot be changed here").arg(f.name));
    TDatabase& db = table.database();
    const SqlDialect& d = db.dialect();
    const QString column = d.quote(f.name);
    // An empty text is bound as NULL: the replacement falls back to the empty text in SQL.
    const QString replaced = QStringLiteral("REPLACE(%1, ?, COALESCE(?, ''))").arg(column);
    // Keys renamed here are renamed where rows refer to them too, when the user says so, as a
    // single row's key change does; otherwise those rows would point at keys that are gone.
    const QString master = d.quote(table.tableName());
    // Selects the keys the replacement would alter: for "LAB" to "RM", LAB1 is selected and R7 is
    // not. The query brings two placeholders, so each use must bind text and replacement once
    // more.
    const QString renamedKeys =
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> %3").arg(column, master, replaced);
    // Stays empty when the field is not a linked key, no row refers to a renamed key or the user
    // declines; the replacement then changes this table alone.
    QList<LinkedColumn> follow;
    if (const KeyChangeRule* rule = KeyChangeRuleFor(table.tableName());
        rule && rule->keyField.compare(f.name, Qt::CaseInsensitive) == 0) {
        qint64 referring = 0;
        for (const LinkedColumn& c : rule->updates)
            referring += db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IN (%3)")
                                       .arg(d.quote(c.table), d.quote(c.column), renamedKeys),
                                   {text, replacement})
                             .toLongLong();
        // Asked before the transaction opens, so none is held while the dialog waits.
        if (referring > 0 && ConfirmBox(TranslateText(rule->question), BtnYesNo) == BtnYes) follow = rule->updates;
    }
    qint64 changed = 0;
    DataChanges written;
    {
        TransactionGuard tx(db);
        // The referring rows first, while the old keys still tell which rows they are.
        for (const LinkedColumn& c : follow) {
            const QString linked = d.quote(c.column);
            // The first pair of values builds the new reference, the second feeds the key query.
            // Both tables use the same REPLACE, so LAB1 becomes RM1 in each.
            db.exec(QStringLiteral("UPDATE %1 SET %2 = NULLIF(REPLACE(%2, ?, COALESCE(?, '')), '') WHERE %2 IN (%3)")
                        .arg(d.quote(c.table), linked, renamedKeys),
                    {text, replacement, text, replacement});
            written |= ChangeOfTable(c.table);
        }
        // An empty result is stored as NULL, as every empty text is.
        changed = db.exec(QStringLiteral("UPDATE %1 SET %2 = NULLIF(%3, '') WHERE %3 <> %2")
                              .arg(d.quote(table.tableName()), column, replaced),
                          {text, replacement, text, replacement});
        if (f.size > 0 && changed > 0) {
            // Measured after the update, when the new lengths exist. The throw leaves before the
            // commit; a field size of 0 means no limit.
            const qint64 tooLong =
                db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE LENGTH(%2) > ?")
                              .arg(d.quote(table.tableName()), column),
                          {f.size})
                    .toLongLong();
            if (tooLong > 0)
                throw EngineError(EngineCode::InvalidValue,
                                  QStringLiteral("Value too long for field '%1' (at most %2 characters)")
                                      .arg(f.name)
                                      .arg(f.size));
        }
        tx.commit();
    }
    if (changed > 0)
        if (TDM* dm = TDM::instance(); dm && &dm->DB == &db)
            dm->Changes.announce(written | ChangeOfTable(table.tableName()));
    table.refresh();
    return changed;
}

} // namespace qv
