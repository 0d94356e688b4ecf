#include "commands.h"
#include "startup.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstring>
#include <vector>

namespace {
std::vector<const QvCommand*>& registry() {
    static std::vector<const QvCommand*> commands;
    return commands;
}

void printHelp() {
    QTextStream out(stdout);
    out << "Quorvin - class timetabling and enrollment\n\n"
           "Usage:\n"
           "  quorvin [--data-folder DIR]      start the program (on DIR for this run)\n";
    for (const QvCommand* c : registry())
        out << "  quorvin " << c->usage << "\n";
    out << "  quorvin --help                   show this help\n";
}
} // namespace

QvCommand::QvCommand(const char* n, const char* u, Run r) : name(n), usage(u), run(std::move(r)) {
    registry().push_back(this);
}

const std::vector<const QvCommand*>& qvCommands() { return registry(); }

int main(int argc, char* argv[]) {
    if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        printHelp();
        return 0;
    }
    if (argc > 1 && argv[1][0] != '-') {
        for (const QvCommand* c : registry()) {
            if (std::strcmp(c->name, argv[1]) == 0) {
                QCoreApplication app(argc, argv);
                QStringList args = app.arguments().mid(2);
                return c->run(args);
            }
        }
        QTextStream(stderr) << "quorvin: unknown command '" << argv[1] << "' (see quorvin --help)\n";
        return 2;
    }
    return runGui(argc, argv);
}
