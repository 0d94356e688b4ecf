// The user INI and the data folder: LoadUserDefaults, ResolveDataPath, SaveUserSettings.
#include "core/config/config.h"

#include "core/config/inifile.h"
#include "core/config/pathtext_p.h"

#include <QFile>
#include <QFileInfo>

namespace qv {

using detail::withSeparator;

namespace {
const QString Defaults = QStringLiteral("Defaults");
const QString SecOptions = QStringLiteral("Options");
} // namespace

void TConfig::LoadUserDefaults() {
    try {
        const IniFile ini(UserIniPath);
        ShowTips = ini.readBool(Defaults, QStringLiteral("ShowTips"), true);
        const int tip = ini.readInteger(Defaults, QStringLiteral("StartingTip"), 1);
        StartingTip = (tip < 0 || tip > 0xFFFF) ? 1 : quint16(tip);
        LastTable = ini.readInteger(Defaults, QStringLiteral("LastTable"), 0);
        LastTableTab = ini.readInteger(Defaults, QStringLiteral("LastTableTab"), 0);
    } catch (const IniError& e) {
        showWriteError(e.message());
    }
}

void TConfig::ResolveDataPath() {
    const QString publicData = PublicFolder + QStringLiteral("Quorvin") + QDir::separator();
    try {
        const QString programData = ProgramFolder + QStringLiteral("Data") + QDir::separator();
        if (!m_dataPathOverride.isEmpty()) {
            DataPath = m_dataPathOverride;
        } else if (QFileInfo(programData).isDir() && hasDataFiles(programData)) {
            DataPath = programData;
        } else {
            const IniFile ini(UserIniPath);
            QString path = ini.readString(SecOptions, QStringLiteral("DataPath"), publicData);
            // A lone separator would name the root of the disk: take the default instead.
            if (path.isEmpty() || path == u'\\' || path == u'/') path = PublicFolder + QStringLiteral("Data");
            DataPath = withSeparator(path);
            if (hasDataFiles(publicData) && !hasDataFiles(DataPath)) DataPath = publicData;
        }
    } catch (const IniError& e) {
        showWriteError(e.message());
    }
    // Never leave the data folder unset: the data-folder INI would land in the working folder.
    if (DataPath.isEmpty()) DataPath = publicData;
    const QString oldSites = DataPath + QStringLiteral("Sites.Dat");
    const QString sites = DataPath + QStringLiteral("Sites.Dt");
    if (QFileInfo::exists(oldSites) && !QFileInfo::exists(sites)) QFile::rename(oldSites, sites);
}

void TConfig::SaveUserSettings() {
    try {
        IniFile ini(UserIniPath);
        // A data folder given for this run only is not the user's data folder.
        if (m_dataPathOverride.isEmpty() || DataPath != m_dataPathOverride)
            ini.writeString(SecOptions, QStringLiteral("DataPath"), DataPath);
        ini.writeBool(Defaults, QStringLiteral("ShowTips"), ShowTips);
        ini.writeInteger(Defaults, QStringLiteral("StartingTip"), StartingTip);
        ini.writeInteger(Defaults, QStringLiteral("LastTable"), LastTable);
        ini.writeInteger(Defaults, QStringLiteral("LastTableTab"), LastTableTab);
    } catch (const IniError& e) {
        showWriteError(e.message());
    }
}

} // namespace qv
