// Opening tables, emptying them and choosing an index: the data module's table helpers.
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/repair.h"

#include "core/common/prompter.h"

namespace qv {

bool TDM::OpenTable(TTable& table) {
    const bool wasClosed = !table.active();
    try {
        try {
            table.open();
        } catch (const EngineError& e) {
            if (isRepairCode(e.code())) {
                RepairTable(table.database(), table.tableName());
                table.open();
            } else if (e.code() == EngineCode::OldVersion) {
                // Files of an older engine format do not occur with this engine; open as is.
                table.open();
            } else {
                throw;
            }
        }
    } catch (const EngineError& e) {
        if (isRepairCode(e.code())) throw;
        CaptionBox(QStringLiteral("Error"), e.message(), MsgIcon::Error);
    } catch (const std::exception& e) {
        CaptionBox(QStringLiteral("Error"), QString::fromLocal8Bit(e.what()), MsgIcon::Error);
    }
    return wasClosed;
}

bool TDM::DeleteAllRows(TTable& table) {
    const NoticeBatch batch(Changes);
    table.disableControls();
    try {
        // All rows go or none: a refused row or a failure part way leaves the table whole.
        TransactionGuard tx(table.database());
        table.first();
        while (table.hasRow())
            table.deleteRecord();
        tx.commit();
    } catch (...) {
        try {
            table.refresh(); // the rows are back; the cursor's remembered order is not
        } catch (...) {
        }
        table.enableControls();
        throw;
    }
    table.enableControls();
    return true;
}

QString TDM::IndexForField(TTable& table, const QString& field) {
    table.updateIndexDefs();
    QString result;
    for (const IndexDef& idx : table.indexDefs()) {
        if (idx.fields.isEmpty()) continue;
        QString first = idx.fields.first().trimmed();
        if (first.size() >= 2 && first.startsWith(QLatin1Char('"')) && first.endsWith(QLatin1Char('"')))
            first = first.mid(1, first.size() - 2);
        if (first.compare(field, Qt::CaseInsensitive) != 0) continue;
        result = idx.name;
        if (idx.fields.size() == 1) break;
    }
    return result;
}

} // namespace qv
