/*
 * Moves rows of one table component out as text and back in, deletes chosen rows, writes the table
 * to a CSV file and rebuilds its indexes. Copying, pasting, deleting and exporting run inside
 * quietly, which switches the table's controls off and on again around the work. Clipboard text
 * and CSV text share the quoting of CsvLine but not the value format: the first uses the table's
 * own text, the second the locale's dates, times and numbers. Pasting keeps the lines that
 * succeed, while deleting is one transaction that keeps or drops the whole set.
 */
#include "core/datamanager/tabletools.h"

#include "core/common/files.h"
#include "core/common/strings.h"
#include "core/datamanager/secretfields.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/outputguard.h"
#include "core/datastore/repair.h"
#include "core/scheduling/csvexport.h"

#include <QRegularExpression>
#include <optional>

namespace qv {
namespace {

// The value of a field as it may leave the data manager: a protected card field never does.
QString outgoingText(const TTable& table, const FieldDef& f) {
    if (SecretFieldKind(table.tableName(), f.name) == SecretKind::ProtectedCard) return {};
    return table.text(f.name);
}

QStringList splitLines(const QString& text) {
    // "\r\n" stands first in the pattern so that a Windows line break is not taken for two.
    // "a\r\nb\r\n" splits into "a", "b" and "", and the last is dropped, leaving two lines. An
    // empty text stays one empty line.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The break after the last line does not start another one.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void fillFromLine(TTable& table, const QString& line) {
    const QList<FieldDef>& fields = table.fieldDefs();
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        // A skipped field still uses up its position i. With the fields ID (AutoInc), Name and
        // Seats, the line "7","Lab","30" ignores 7 and puts Lab in Name and 30 in Seats, so a
        // copied line pastes back in the right columns.
        if (f.type == FieldType::AutoInc) continue; // the engine numbers the new row
        // Only the Accounts Receivable window writes the card fields; a password is hashed by
        // the Security table's own rule.
        if (SecretFieldKind(table.tableName(), f.name) == SecretKind::ProtectedCard) continue;
        table.setValue(f.name, GetField(line, QLatin1Char(','), i));
    }
}

QString exceptionText(const std::exception& e) {
    if (const auto* ee = dynamic_cast<const EngineError*>(&e)) return ee->message();
    return QString::fromLocal8Bit(e.what());
}

QString csvValue(const TTable& table, const FieldDef& f, const QLocale& locale) {
    if (table.isNull(f.name)) return {};
    QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    // The test for "yyyy" comes first because replacing "yy" inside it would give eight letters.
    // "M/d/yy" becomes "M/d/yyyy", and "dd.MM.yyyy" stays as it is.
    if (!dateFormat.contains(QLatin1String("yyyy"))) dateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+"))); // no time zone
    timeFormat = timeFormat.trimmed();
    switch (f.type) {
    case FieldType::Date:
        return locale.toString(table.dateValue(f.name), dateFormat);
    case FieldType::Time:
        return locale.toString(table.timeValue(f.name), timeFormat);
    case FieldType::DateTime: {
        const QDateTime dt = table.dateTimeValue(f.name);
        return locale.toString(dt.date(), dateFormat) + QLatin1Char(' ') + locale.toString(dt.time(), timeFormat);
    }
    case FieldType::Currency:
    case FieldType::Float: {
        // Without group separators 1234.5 is written as 1234.5, or 1234,5 in a locale with a
        // decimal comma, which the quotes around the cell keep in one piece. Fifteen significant
        // digits write 0.1 as 0.1, where seventeen would show the binary rounding error.
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(table.doubleValue(f.name), 'g', 15);
    }
    default:
        return outgoingText(table, f);
    }
}

// Runs `work` on the table with its data-aware controls quiet and its notices sent once.
template <typename F> void quietly(TTable& table, TChangeNotifier* changes, F&& work) {
    // Declared before the controls are disabled, so the batch ends when the function returns,
    // after the controls are enabled again.
    std::optional<NoticeBatch> batch;
    if (changes) batch.emplace(*changes);
    table.disableControls();
    try {
        work();
    } catch (...) {
        // Each disableControls needs its enableControls, also when the work throws; the exception
        // then goes on to the caller.
        table.enableControls();
        throw;
    }
    table.enableControls();
}

TChangeNotifier* notifierOf(TTable& table) {
    TDM* dm = TDM::instance();
    // Compared by address: a table of another database than the data module's has no notifier
    // here, and quietly then runs without a batch.
    return dm && &dm->DB == &table.database() ? &dm->Changes : nullptr;
}

} // namespace

QString RecordLine(const TTable& table) {
    QStringList cells;
    for (const FieldDef& f : table.fieldDefs())
        cells << outgoingText(table, f);
    return CsvLine(cells);
}

QString RecordLines(TTable& table, const QList<qint64>& rowIds) {
    QStringList lines;
    quietly(table, nullptr, [&] {
        // A row that no longer exists is left out without a notice. The last line gets no line
        // break after it.
        for (qint64 id : rowIds)
            if (table.gotoRowId(id)) lines << RecordLine(table);
    });
    return lines.join(QStringLiteral("\r\n"));
}

PasteResult PasteRecordLines(TTable& table, const QString& text) {
    PasteResult result;
    const QStringList lines = splitLines(text);
    quietly(table, notifierOf(table), [&] {
        for (int n = 0; n < lines.size(); ++n) {
            // Each line has its own try and is posted and flushed before the next begins, so a
            // refused line does not undo the earlier ones.
            try {
                table.append();
                // For a blank line no field is set, so the appended row keeps its defaults instead
                // of having them cleared by missing values.
                if (!IsBlank(lines[n])) fillFromLine(table, lines[n]);
                table.post();
                table.flushBuffers();
                ++result.added;
            } catch (const std::exception& e) {
                result.failed << PasteProblem{n + 1, exceptionText(e)};
                // The refused row is still being edited and has to be dropped before the next
                // append. If cancel throws too, the reason already noted is the one to report.
                try {
                    table.cancel();
                } catch (const std::exception&) {
                }
            }
        }
    });
    return result;
}

QString PasteReport(const PasteResult& result) {
    if (result.failed.isEmpty()) return {};
    QString text = QStringLiteral("%1 line(s) pasted; these lines were not:").arg(result.added);
    for (const PasteProblem& p : result.failed)
        text += QStringLiteral("\nLine %1: %2").arg(p.line).arg(p.reason);
    return text;
}

void DeleteRecords(TTable& table, const QList<qint64>& rowIds) {
    quietly(table, notifierOf(table), [&] {
        try {
            // The guard lives inside the try block, so on an exception it is destroyed, and the
            // deletions are undone, before the handler below refreshes the table. Rows that are
            // already gone are skipped.
            TransactionGuard tx(table.database());
            for (qint64 id : rowIds)
                if (table.gotoRowId(id)) table.deleteRecord();
            tx.commit();
        } catch (...) {
            try {
                table.refresh(); // the rows are back; the cursor's remembered order is not
            } catch (...) {
            }
            throw;
        }
        table.first();
    });
}

QString TableCsvText(TTable& table, const QLocale& locale) {
    QString text;
    quietly(table, nullptr, [&] {
        // The export walks the whole cursor, so the row the user was on is remembered and found
        // again afterwards. A negative id means there is no row to return to.
        const qint64 was = table.rowId();
        for (bool ok = table.first(); ok; ok = table.next()) {
            QStringList cells;
            for (const FieldDef& f : table.fieldDefs())
                cells << csvValue(table, f, locale);
            text += CsvLine(cells) + QLatin1String("\r\n");
        }
        if (was >= 0) table.gotoRowId(was);
    });
    return text;
}

bool ExportTableCsv(TTable& table, const QString& fileName, const QString& dataFolder, QString* error,
                    const QLocale& locale) {
    const QString refusal = RefuseOutputTarget(fileName, dataFolder);
    if (!refusal.isEmpty()) {
        if (error) *error = refusal;
        return false;
    }
    QString text;
    // The whole text is built before the file is touched, so an engine error while reading leaves
    // an existing file unchanged.
    try {
        text = TableCsvText(table, locale);
    } catch (const EngineError& e) {
        if (error) *error = e.message();
        return false;
    }
    return WriteFileAtomically(fileName, text.toUtf8(), error);
}

ReindexResult ReindexTable(TDM& dm, TTable& table) {
    ReindexResult result;
    // Cursors this program holds open could themselves block the rebuild, so they are closed
    // before the transaction starts.
    dm.qryRoomTypes.close();
    dm.qry2.close();
    table.close();
    TDatabase& db = table.database();
    try {
        const QString name = db.tableName(table.tableName());
        if (name.isEmpty())
            throw EngineError(EngineCode::NotFound,
                              QStringLiteral("Table '%1' does not exist").arg(table.tableName()));
        // Holding the database for writing from the start: another workstation working in it
        // makes this fail at once (after the busy wait) rather than half-way.
        TransactionGuard tx(db);
        db.exec(db.dialect().rebuildIndexesStatement(name));
        db.exec(db.dialect().analyzeStatement());
        const QStringList problems = CheckTable(db, name);
        // The check must return exactly one entry, "ok". Anything else throws before the commit,
        // so the rebuild is not kept, and the first entry goes into the message.
        if (problems != QStringList{QStringLiteral("ok")})
            throw EngineError(EngineCode::FileCorrupt,
                              QStringLiteral("Table '%1' is damaged: %2").arg(name, problems.value(0)));
        tx.commit();
        result.message = QStringLiteral("Re-Indexing successful for table:") + QLatin1Char(' ') + name;
    } catch (const EngineError& e) {
        result.code = e.code();
        result.message =
            e.code() == EngineCode::Locked
                ? QStringLiteral("Re-index failed: To re-index this table no one else can have it open. You "
                                 "must also have write access to the data folder.")
                : QStringLiteral("Error: \"%1\" \"%2\"").arg(e.code()).arg(e.message());
    }
    // Reached after success and after an engine error alike, because the catch above turns the
    // error into a result. qry2 stays closed until its next user opens it.
    dm.OpenTable(table);
    try {
        dm.qryRoomTypes.open();
    } catch (const EngineError&) {
        // The lookups show no room types until the next page change reads them.
    }
    return result;
}

} // namespace qv
