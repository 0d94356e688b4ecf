#pragma once

#include <QStringList>
#include <functional>

// Headless sub-commands of the executable ("quorvin demo ...", "quorvin export-csv ...").
// Each command registers itself from its own source file with a static QvCommand object.
struct QvCommand {
    using Run = std::function<int(const QStringList& args)>;
    // `fonts`: the command paints text (PDF) and runs with a window-system-free QGuiApplication.
    QvCommand(const char* name, const char* usage, Run run, bool fonts = false);
    const char* name;
    const char* usage;
    Run run;
    bool fonts;
};

const std::vector<const QvCommand*>& qvCommands();
