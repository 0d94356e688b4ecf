#pragma once

#include <QList>
#include <QString>

namespace qv {

// The program's version and build number; the update check compares against the build number.
constexpr double ProgramVersion = 6.04;
constexpr double ProgramBuild = 6.044;

// A library the program is built on, with the version it runs with and its licence.
struct LibraryInfo {
    QString name;
    QString version;
    QString licence;
};
QList<LibraryInfo> LibrariesUsed();

} // namespace qv
