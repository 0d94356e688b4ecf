#pragma once

#include "core/config/config.h"
#include "qtprinters.h"
#include "tempfolder.h"

#include <memory>

namespace qvtest {

// A configuration over a temporary folder, installed as qv::config() for the scope. Its folders:
// root/program/, root/personal/, root/public/ and the data folder root/data/ (made); the
// installation key is root/install/Quorvin.key; the clock is 24-hour. Load() runs unless the
// scope is made with load = false.
class ConfigScope {
public:
    explicit ConfigScope(bool load = true);
    // Every empty member of paths is filled from the temporary folder.
    explicit ConfigScope(qv::ConfigPaths paths, bool load = true);
    ~ConfigScope();

    qv::TConfig& operator*() { return *m_config; }
    qv::TConfig* operator->() { return m_config.get(); }
    const qv::ConfigPaths& paths() const { return m_paths; }
    QString root() const { return m_root.path(); }
    // The data-folder INI, also before Load() has resolved DataPath.
    QString dataIni() const { return m_paths.DataPath + QStringLiteral("Quorvin.Ini"); }

private:
    TempFolder m_root;
    qv::ConfigPaths m_paths;
    std::shared_ptr<qv::TConfig> m_config;
    std::shared_ptr<qv::TConfig> m_previous;
};

// Paths of a fresh configuration under a folder (nothing made yet).
qv::ConfigPaths configPathsUnder(const QString& folder);

} // namespace qvtest
