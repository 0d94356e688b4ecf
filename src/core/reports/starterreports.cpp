/*
 * Copies the report templates held in the program's Qt resources into a folder, where
 * InstallStarterReports stops at the first failure and returns its text, or an empty string on
 * success.
 */
#include "core/reports/starterreports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qv {

namespace {
const QString ResourceFolder = QStringLiteral(":/reports/");
}

QStringList StarterReportNames() {
    QStringList names = QDir(ResourceFolder).entryList(QDir::Files, QDir::Name);
    // The suffix match is case-sensitive, so a name ending in ".FR3" is left out.
    names.removeIf([](const QString& n) { return !n.endsWith(QLatin1String(".fr3")); });
    return names;
}

QByteArray StarterReport(const QString& fileName) {
    QFile f(ResourceFolder + fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString InstallStarterReports(const QString& folder) {
    if (!QDir().mkpath(folder))
        return QStringLiteral("The report folder %1 could not be created.").arg(QDir::toNativeSeparators(folder));
    for (const QString& name : StarterReportNames()) {
        const QString target = QDir(folder).filePath(name);
        // A file already there is kept, even if it was changed, so a repeated call only fills in
        // missing templates.
        if (QFileInfo::exists(target)) continue;
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(StarterReport(name)) < 0 || !out.commit())
            return QStringLiteral("The report template %1 could not be written: %2.")
                .arg(QDir::toNativeSeparators(target), out.errorString());
    }
    return {};
}

} // namespace qv
