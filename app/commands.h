#pragma once

#include <QStringList>
#include <functional>

// Headless sub-commands of the executable ("quorvin demo ...", "quorvin export-csv ...").
// Each command registers itself from its own source file with a static QvCommand object.
struct QvCommand {
    using Run = std::function<int(const QStringList& args)>;
    QvCommand(const char* name, const char* usage, Run run);
    const char* name;
    const char* usage;
    Run run;
};

const std::vector<const QvCommand*>& qvCommands();
