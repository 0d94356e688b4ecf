/*
 * Supplies the decisions around an update check without downloading anything itself.
 * ReadUpdateSettings finds the addresses, IsAllowedDownloadUrl judges one, and VersionsFilePath
 * names the local file. AnnouncedVersion reads a number from such a file, CompareWithBuild turns
 * it into a verdict, and UpdateAnnouncement words it for the user.
 */
#include "core/common/updatecheck.h"

#include "core/common/about.h"
#include "core/common/numbers.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "core/config/translate.h"

#include <QDir>
#include <QHostAddress>
#include <QLocale>
#include <cmath>

namespace qv {

UpdateSettings ReadUpdateSettings() {
    UpdateSettings s;
    if (!hasConfig()) return s;
    const QString section = QStringLiteral("Update");
    // The data folder comes first and a value once found is kept, so the program folder only fills
    // gaps. Each key is settled separately: the two addresses may come from different files.
    for (const QString& path : {config().DataIniPath(), config().ProgramIniPath()}) {
        if (path.isEmpty()) continue;
        try {
            const IniFile ini(path);
            if (s.VersionsUrl.isEmpty())
                s.VersionsUrl = ini.readString(section, QStringLiteral("VersionsUrl"));
            if (s.SetupUrl.isEmpty()) s.SetupUrl = ini.readString(section, QStringLiteral("SetupUrl"));
        } catch (const IniError&) {
            // An unreadable settings file sets nothing up.
        }
    }
    return s;
}

bool IsAllowedDownloadUrl(const QUrl& url, QString* why) {
    // The reason is optional; a caller that needs only the verdict passes null.
    const auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!url.isValid() || url.host().isEmpty())
        return refuse(TranslateText(QStringLiteral("The address is not a valid web address:")) + u' ' +
                      url.toString());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme == QLatin1String("http")) {
        const QString host = url.host().toLower();
        // Only a literal IP address is parsed here and no name is looked up, so a host name other
        // than localhost is refused for plain http even if it resolves to this computer.
        const QHostAddress address(host);
        if (host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback())) return true;
        return refuse(TranslateText(QStringLiteral(
                          "Downloads use https; plain http is allowed only on this computer:")) +
                      u' ' + url.toString());
    }
    return refuse(TranslateText(QStringLiteral("The address is not a valid web address:")) + u' ' +
                  url.toString());
}

// Also creates the folder, so the returned path can be written to directly.
QString VersionsFilePath() {
    const QString folder =
        (hasConfig() ? config().PublicFolder : QDir::tempPath() + u'/') + QStringLiteral("Quorvin");
    QDir().mkpath(folder);
    return QDir::toNativeSeparators(folder) + QDir::separator() + QStringLiteral("versions.ini");
}

double AnnouncedVersion(const QString& versionsFile) {
    const IniFile ini(versionsFile);
    const QString text = ini.readString(QStringLiteral("Quorvin"), QStringLiteral("Version"));
    // Falling back to the running build makes CompareWithBuild answer UpToDate.
    if (text.isEmpty()) return ProgramBuild;
    const double value = StrToFloatDot(text);
    if (!std::isfinite(value)) return ProgramBuild;
    return value;
}

UpdateVerdict CompareWithBuild(double announced) {
    // Written as a negated "greater" so that NaN, which compares false, also counts as up to date.
    if (!(announced > ProgramBuild)) return UpdateVerdict::UpToDate;
    // If ProgramVersion were 6.0, an announced 7.01 would be NewMajor (7 > 6) and a newer 6.05
    // NewVersion (6 = 6).
    return std::floor(announced) > std::floor(ProgramVersion) ? UpdateVerdict::NewMajor
                                                              : UpdateVerdict::NewVersion;
}

QString UpdateAnnouncement(double announced, bool ask) {
    // The shortest form that reads back as the same number: 6.05 shows no binary rounding digits,
    // and 6.10 appears as 6.1.
    const QString value = QLocale().toString(announced, 'g', QLocale::FloatingPointShortest);
    return QStringLiteral("Veltrane Quorvin ") + TranslateText(QStringLiteral("version")) + u' ' + value +
           u' ' +
           TranslateText(ask ? QStringLiteral("is now available. Would you like to update now?")
                             : QStringLiteral("is now available."));
}

} // namespace qv
