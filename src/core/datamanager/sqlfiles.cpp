/*
 * Loads SQL text from a file, tests it for words of the wrong kind, and runs statements that
 * change rows. The two word tests return a reason or an empty string and run nothing;
 * ExecuteSqlText does not call them, so its caller has to ask first. Execution goes through the
 * data module's general query, which loses whatever it held before.
 */
#include "core/datamanager/sqlfiles.h"

#include "core/datastore/datamodule.h"

#include <QFile>
#include <QStringDecoder>

namespace qv {

bool ReadSqlFile(const QString& fileName, QString* text, QString* error) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Could not read %1: %2").arg(fileName, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(bytes);
    // A zero byte is valid UTF-8, so the decoder alone would let it through. On failure *text is
    // left as it was.
    if (utf8.hasError() || bytes.contains('\0')) {
        if (error) *error = QStringLiteral("%1 is not a text file").arg(fileName);
        return false;
    }
    *text = decoded;
    return true;
}

QString RefuseToOpenSql(const QString& text) {
    const QString upper = text.toUpper();
    for (const char* word : {"INSERT", "UPDATE", "DELETE"})
        if (upper.contains(QLatin1String(word))) return QStringLiteral("Execute queries can only be executed not opened.");
    return {};
}

QString RefuseToExecuteSql(const QString& text) {
    if (text.trimmed().toUpper().contains(QLatin1String("SELECT")))
        return QStringLiteral("SELECT Queries cannot be executed only opened.");
    return {};
}

qint64 ExecuteSqlText(TDM& dm, const QString& text) {
    dm.qry.close();
    dm.qry.setSql(text);
    const qint64 changed = dm.qry.execSQL();
    dm.qry.close();
    // The statement may have changed any table, even its structure: every cursor starts afresh.
    dm.closeAll();
    // Announced after the tables are closed, so that listeners which reopen them read the new
    // state. A failing statement throws before this point and leaves the tables open.
    dm.Changes.announce(DataChange::Classes | DataChange::ClassTimes | DataChange::Enrollments |
                        DataChange::Students | DataChange::Rooms | DataChange::Instructors | DataChange::Other);
    return changed;
}

} // namespace qv
