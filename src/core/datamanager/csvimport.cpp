/*
 * Maps the columns of delimited text to a table's fields, converts the cells and appends the rows
 * within one transaction. MapImportColumns gives each file column a field index or -1;
 * ImportIntoTable follows that mapping and gathers each failure as an ImportProblem. Broken
 * records and bad column names end the run before any row is appended. A check posts its rows just
 * as an import does and then rolls them back, so it can also find keys repeated within the file.
 */
#include "core/datamanager/csvimport.h"

#include "core/common/prompter.h"
#include "core/config/translate.h"
#include "core/datamanager/secretfields.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"

#include <QSet>
#include <memory>

namespace qv {

namespace {

// What the table's rules tell while rows go in is kept for the end; their questions (none are
// asked for new rows today) get No, which leaves linked rows alone.
class CollectingPrompter : public Prompter {
public:
    QStringList told;
    int ask(const QString&, const QString& text, MsgIcon, int buttons) override {
        // A box that offers No or Cancel is treated as a question and its text is dropped; only
        // the others are kept as notices.
        if (buttons & BtnNo) return BtnNo;
        if (buttons & BtnCancel) return BtnCancel;
        told << text;
        return BtnOk;
    }
};

class PrompterSwap {
public:
    explicit PrompterSwap(std::shared_ptr<Prompter> p) : m_previous(installPrompter(std::move(p))) {}
    // Puts the former prompter back on every way out of the scope, exceptions included.
    ~PrompterSwap() { installPrompter(m_previous); }

private:
    std::shared_ptr<Prompter> m_previous;
};

class ControlsOff {
public:
    explicit ControlsOff(TTable& t) : m_t(t) { m_t.disableControls(); }
    ~ControlsOff() { m_t.enableControls(); }

private:
    TTable& m_t;
};

bool allEmpty(const QStringList& cells) {
    for (const QString& c : cells)
        if (!c.trimmed().isEmpty()) return false;
    return true;
}

} // namespace

ImportSource ImportSourceFromRecords(const QList<CsvRecord>& records, bool firstRowNames) {
    ImportSource s;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const CsvRecord& r = records[i];
        // A broken record is listed here and still goes on as names or row; ImportIntoTable gives
        // up on any broken record before it reads the rows.
        if (!r.problem.isEmpty()) s.broken << r;
        if (i == 0 && firstRowNames) {
            s.names = r.fields;
            s.namesLine = r.line;
            continue;
        }
        s.rows << ImportRow{r.line, r.fields};
    }
    return s;
}

QString ImportProblem::text() const {
    QString where;
    if (line > 0) where = TranslateText(QStringLiteral("Line")) + QLatin1Char(' ') + QString::number(line);
    if (column > 0) {
        where += where.isEmpty() ? TranslateText(QStringLiteral("Column"))
                                 : QStringLiteral(", ") + TranslateText(QStringLiteral("column"));
        where += QLatin1Char(' ') + QString::number(column);
        // The field name appears only together with a column. A problem with a column but no line
        // starts with a capital "Column".
        if (!field.isEmpty()) where += QStringLiteral(" (") + field + QLatin1Char(')');
    }
    return where.isEmpty() ? reason : where + QStringLiteral(": ") + reason;
}

QString TableNotFoundMessage(const QString& table) {
    return TranslateText(QStringLiteral("Error: table ")) + table + QLatin1Char(' ') +
           TranslateText(QStringLiteral("not found."));
}

ColumnMapping MapImportColumns(const TableDef& table, const ImportSource& source, int columns) {
    ColumnMapping m;
    // Names that are not all fields are captions (a spreadsheet's own headings): the columns then
    // go by position, as the wizard's arrangement grid shows them.
    bool byName = source.namesMustMatch, anyName = false, allFields = true;
    for (const QString& n : source.names) {
        // Blank names neither count as names nor spoil the match, so a row of blank names leaves
        // the columns to go by position.
        if (n.trimmed().isEmpty()) continue;
        anyName = true;
        allFields = allFields && table.fieldIndex(n.trimmed()) >= 0;
    }
    byName = byName || (anyName && allFields);
    // Field index to the first column that claimed it, to catch a field named twice.
    QHash<int, int> columnOfField;
    for (int c = 0; c < columns; ++c) {
        int f = -1;
        if (!byName) {
            // By position, columns beyond the table's last field get -1.
            f = c < table.fields.size() ? c : -1;
        } else if (const QString name = source.names.value(c).trimmed(); !name.isEmpty()) {
            f = table.fieldIndex(name);
            if (f < 0) {
                m.problems << ImportProblem{
                    source.namesLine, c + 1, QString(),
                    QStringLiteral("the table %1 has no field %2").arg(table.name, name)};
            } else if (columnOfField.contains(f)) {
                m.problems << ImportProblem{source.namesLine, c + 1, table.fields[f].name,
                                            QStringLiteral("the field is named for column %1 already")
                                                .arg(columnOfField.value(f) + 1)};
                // The first column keeps the field; the later one is left without.
                f = -1;
            } else {
                columnOfField.insert(f, c);
            }
        }
        // One entry is added per column, also for a problem, so that the list can be indexed by
        // file column.
        m.field << f;
    }
    return m;
}

ImportResult ImportIntoTable(TDM& dm, const QString& tableName, const ImportSource& source,
                             const ImportOptions& options) {
    ImportResult result;
    const TableDef* def = FindTableDef(tableName);
    TTable* table = def ? dm.tableComponent(def->name) : nullptr;
    if (!table) {
        result.problems << ImportProblem{0, 0, QString(), TableNotFoundMessage(tableName)};
        return result;
    }
    for (const CsvRecord& r : source.broken)
        result.problems << ImportProblem{r.line, 0, QString(), r.problem};
    // Rows may be longer than the row of names. The widest one sets the size of the mapping, which
    // keeps the cell loop's lookup by column in range.
    int columns = int(source.names.size());
    for (const ImportRow& r : source.rows)
        columns = std::max(columns, int(r.cells.size()));
    const ColumnMapping mapping = MapImportColumns(*def, source, columns);
    result.problems << mapping.problems;
    if (!result.problems.isEmpty()) return result;

    const bool stopAtFirst = options.stopAtFirst && !options.checkOnly;
    if (!table->active()) table->open();
    // The key fields name the column of a key violation.
    int keyColumn = 0;
    if (const IndexDef* key = def->primaryIndex())
        for (int c = 0; c < columns && keyColumn == 0; ++c)
            if (mapping.field[c] >= 0 && key->fields.contains(def->fields[mapping.field[c]].name))
                keyColumn = c + 1;

    auto collector = std::make_shared<CollectingPrompter>();
    {
        // These guards are undone in reverse order: the transaction ends first, then the controls
        // come back on, and the former prompter returns last.
        PrompterSwap swap(collector);
        NoticeBatch batch(dm.Changes);
        ControlsOff quiet(*table);
        TransactionGuard tx(dm.DB);
        const auto problem = [&](int line, int column, const QString& reason) {
            const int f = column > 0 ? mapping.field.value(column - 1, -1) : -1;
            result.problems << ImportProblem{line, column, f >= 0 ? def->fields[f].name : QString(), reason};
        };
        for (const ImportRow& row : source.rows) {
            if (stopAtFirst && !result.problems.isEmpty()) break;
            // Blank rows are neither counted nor reported.
            if (allEmpty(row.cells)) continue;
            // Every cell is converted first, so that a check names each bad value of the row.
            QList<QPair<int, QVariant>> values;
            bool rowOk = true;
            for (int c = 0; c < row.cells.size(); ++c) {
                const QString& cell = row.cells[c];
                const int f = mapping.field[c];
                if (f < 0) {
                    // A column without a field is harmless as long as its cells are blank.
                    if (!cell.trimmed().isEmpty()) {
                        problem(row.line, c + 1,
                                QStringLiteral("the table %1 has no field for this column").arg(def->name));
                        rowOk = false;
                    }
                    continue;
                }
                const FieldDef& field = def->fields[f];
                const SecretKind secret = SecretFieldKind(def->name, field.name);
                // Blank card cells pass on to the normal conversion, so a file may have the column
                // if it is empty.
                if (secret == SecretKind::ProtectedCard && !cell.trimmed().isEmpty()) {
                    problem(row.line, c + 1,
                            QStringLiteral(
                                "card data is not imported; enter it in the Accounts Receivable window"));
                    rowOk = false;
                    continue;
                }
                QString why;
                const QVariant v = ConvertImportValue(field, cell, options.formats, &why);
                if (!why.isEmpty()) {
                    problem(row.line, c + 1, why);
                    rowOk = false;
                    continue;
                }
                // The engine numbers these fields itself. The cell was converted all the same, so
                // a bad value in it is still reported.
                if (field.type != FieldType::AutoInc) values << qMakePair(f, v);
            }
            if (!rowOk) continue;
            int column = 0;
            try {
                table->append();
                for (const auto& [f, v] : values) {
                    // Kept up to date so that the catch blocks can name the column whose value was
                    // refused; indexOf gives -1 for a field without a column, which becomes 0.
                    column = int(mapping.field.indexOf(f)) + 1;
                    table->setValue(def->fields[f].name, v);
                }
                column = 0;
                // Goes through all the table's fields, not just the mapped ones, so a required
                // field the file lacks is found too.
                for (int f = 0; f < def->fields.size(); ++f) {
                    const FieldDef& field = def->fields[f];
                    if (field.required && field.type != FieldType::AutoInc && table->isNull(field.name)) {
                        column = int(mapping.field.indexOf(f)) + 1;
                        throw EngineError(EngineCode::RequiredField,
                                          QStringLiteral("the field %1 must have a value").arg(field.name));
                    }
                }
                table->post();
                ++result.accepted;
            } catch (const EngineError& e) {
                // The failed row must leave insert state before the next append.
                if (table->state() == TTable::State::Insert) table->cancel();
                // A key violation shows up at post, when column is 0 again.
                if (e.code() == EngineCode::KeyViolation) column = keyColumn;
                problem(row.line, column, e.message());
                // A table the engine cannot write stops a check too.
                const int code = e.code();
                // These three codes concern the row alone, so a check goes on to the next row; any
                // other ends the loop.
                if (code != EngineCode::KeyViolation && code != EngineCode::RequiredField &&
                    code != EngineCode::InvalidValue)
                    break;
            } catch (const std::exception& e) {
                if (table->state() == TTable::State::Insert) table->cancel();
                problem(row.line, column, QString::fromLocal8Bit(e.what()));
                break;
            }
        }
        // A single problem rolls back the good rows too. accepted keeps its count then, while
        // imported stays 0.
        if (result.ok() && !options.checkOnly) {
            tx.commit();
            result.imported = result.accepted;
        } else {
            tx.rollback();
        }
    }
    if (result.imported == 0) {
        // The cursor may stand on a row the rollback took away.
        try {
            table->first();
        } catch (const EngineError&) {
        }
    }
    // Notices are handed over after a rollback as well.
    result.notices = collector->told;
    return result;
}

} // namespace qv
