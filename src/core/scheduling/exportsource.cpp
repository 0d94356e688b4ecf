/*
 * Prepares a data folder for export in order: folder check, connection, settings, then a test that
 * there are days to show. The first failure ends it with a one-line reason. The source may be
 * partly filled by then, even with its database connected, so use it only after an empty result.
 */
#include "core/scheduling/exportsource.h"

#include "core/datastore/datafolder.h"
#include "core/datastore/engineerror.h"
#include "core/scheduling/timerows.h"

#include <QDir>

namespace qv {

QString OneLineMessage(QString text) {
    // The pair goes first so that CR LF becomes one blank, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.trimmed();
}

QString OpenExportSource(const QString& folder, ExportSource& source) {
    if (folder.trimmed().isEmpty())
        return QStringLiteral("%1 is not a data folder").arg(QDir::toNativeSeparators(folder));
    if (const DataFolderCheck check = InspectDataFolder(folder); !check.ready())
        return OneLineMessage(check.describe(folder));
    try {
        source.db.setDirectory(folder);
        source.db.connect();
        source.settings = TimetableSettings::fromDataFolder(folder);
    } catch (const EngineError& e) {
        return OneLineMessage(e.message());
    } catch (const std::exception& e) {
        return OneLineMessage(QString::fromUtf8(e.what()));
    }
    if (DayCodes(source.settings.daysOfWeek).isEmpty())
        return QStringLiteral("no days of the week are set up (DaysOfWeek is empty)");
    return {};
}

} // namespace qv
