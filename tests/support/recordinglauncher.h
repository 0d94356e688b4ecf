#pragma once

#include "core/common/shell.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace qvtest {

// A launcher for tests: records what would have been opened or started, never starts anything,
// and answers with `succeed`.
class RecordingLauncher : public qv::Launcher {
public:
    bool openUrl(const QUrl& url) override {
        urls << url;
        return succeed;
    }
    bool startDetached(const QString& program, const QStringList& arguments) override {
        programs << program;
        argumentLists << arguments;
        return succeed;
    }
    bool succeed = true;
    QList<QUrl> urls;
    QStringList programs;
    QList<QStringList> argumentLists;
};

// Installs a RecordingLauncher for a scope.
class LauncherScope {
public:
    LauncherScope() : m_launcher(std::make_shared<RecordingLauncher>()) {
        m_previous = qv::installLauncher(m_launcher);
    }
    ~LauncherScope() { qv::installLauncher(m_previous); }
    RecordingLauncher* operator->() { return m_launcher.get(); }

private:
    std::shared_ptr<RecordingLauncher> m_launcher;
    std::shared_ptr<qv::Launcher> m_previous;
};

} // namespace qvtest
