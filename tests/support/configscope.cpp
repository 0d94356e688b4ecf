/*
 * Builds a configuration over a temporary root and swaps it in for the installed one. The
 * constructor fills the gaps in the given paths, makes two folders, installs the new object and
 * only then may load it. The destructor reinstalls the object it displaced, so nested scopes must
 * end in reverse order.
 */
#include "configscope.h"

#include <QDir>

namespace qvtest {

qv::ConfigPaths configPathsUnder(const QString& folder) {
    QString root = QDir::toNativeSeparators(folder);
    // Trailing separators go, else "/tmp/x/" would give "/tmp/x//program/"; the size test keeps a
    // bare "/" from becoming empty.
    while (root.size() > 1 && root.endsWith(QDir::separator()))
        root.chop(1);
    const QChar sep = QDir::separator();
    qv::ConfigPaths p;
    p.ProgramFolder = root + sep + "program" + sep;
    p.PersonalFolder = root + sep + "personal" + sep;
    p.LegacyPersonalFolder = root + sep + "appdata" + sep;
    p.PublicFolder = root + sep + "public" + sep;
    p.DataPath = root + sep + "data" + sep;
    p.InstallKeyFile = root + sep + "install" + sep + "Quorvin.key";
    p.Is24Hour = true;
    return p;
}

ConfigScope::ConfigScope(bool load) : ConfigScope(qv::ConfigPaths{}, load) {}

ConfigScope::ConfigScope(qv::ConfigPaths paths, bool load) {
    const qv::ConfigPaths d = configPathsUnder(m_root.path());
    auto fill = [](QString& member, const QString& value) {
        if (member.isEmpty()) member = value;
    };
    fill(paths.ProgramFolder, d.ProgramFolder);
    fill(paths.PersonalFolder, d.PersonalFolder);
    fill(paths.LegacyPersonalFolder, d.LegacyPersonalFolder);
    fill(paths.PublicFolder, d.PublicFolder);
    fill(paths.DataPath, d.DataPath);
    fill(paths.InstallKeyFile, d.InstallKeyFile);
    // A false given by the caller looks the same as an unset one, so both become true.
    if (!paths.Is24Hour) paths.Is24Hour = true;
    m_paths = paths;
    QDir().mkpath(m_paths.ProgramFolder);
    QDir().mkpath(m_paths.DataPath);
    m_config = std::make_shared<qv::TConfig>(m_paths);
    m_previous = qv::installConfig(m_config);
    if (load) m_config->Load();
}

ConfigScope::~ConfigScope() {
    qv::installConfig(m_previous);
}

} // namespace qvtest
