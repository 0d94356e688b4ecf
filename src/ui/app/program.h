#pragma once

#include <QString>
#include <functional>

namespace qv {

struct ConfigPaths;

// Start-up steps that arrive with other parts of the program; an unset hook is skipped.
struct StartupHooks {
    // Asks for the login while security is on; returns BtnOk when someone logged in.
    std::function<int()> Login;
    // True when the data folder holds its security file. Unset: the check is skipped.
    std::function<bool(const QString& dataPath)> SecurityFilePresent;

    static StartupHooks& get();
};

// The "Data missing" dialog for a folder, with the data-folder test as its search and "&Default"
// creating a blank data folder where there is no database. missingFiles lists what the folder
// lacks (empty: not known); problem, when given, says what else is wrong with it. On OK returns
// true and sets folder to the existing folder entered, absolute, with a trailing separator.
bool AskDataFolder(QString& folder, const QString& missingFiles = {}, const QString& problem = {});

// Runs the desktop program on an existing QApplication: the configuration, the data-folder
// question while the folder holds no data, the splash window, the main window and the data
// module, the database, the login, the message loop, and the closing steps. Returns the exit
// code; a cancelled data-folder question ends it without any window.
int RunProgram(const ConfigPaths& paths);

} // namespace qv
