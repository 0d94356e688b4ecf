#pragma once

#include <QDir>
#include <QTemporaryDir>

namespace qvtest {

// A temporary folder for one test, removed afterwards; path() ends with the separator.
class TempFolder {
public:
    QString path() const { return QDir::toNativeSeparators(m_dir.path()) + QDir::separator(); }
    QString file(const QString& name) const { return path() + name; }

private:
    QTemporaryDir m_dir;
};

} // namespace qvtest
