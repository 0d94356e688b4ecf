/*
 * Chooses between one headless sub-command and the desktop program. The static QvCommand objects
 * of the other source files put themselves into the registry before main runs, and main compares
 * the first argument with their names. A match gets an application object of the kind it needs,
 * and its result is the exit code. An unknown word ends with 2, while no argument or a leading
 * dash leads to runGui, except for the help options.
 */
#include "commands.h"
#include "startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {
// The list is built on the first call. The order in which static objects of different source files
// are constructed is not fixed, so a plain global might not exist yet when a command registers.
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

QvCommand::QvCommand(const char* n, const char* u, Run r, bool f)
    : name(n), usage(u), run(std::move(r)), fonts(f) {
    // The registry keeps the address, so a command has to live as long as the program does.
    registry().push_back(this);
}

const std::vector<const QvCommand*>& qvCommands() {
    return registry();
}

int main(int argc, char* argv[]) {
    if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        printHelp();
        return 0;
    }
    if (argc > 1 && argv[1][0] != '-') {
        for (const QvCommand* c : registry()) {
            if (std::strcmp(c->name, argv[1]) != 0) continue;
            if (c->fonts) {
                // Headless: no display is needed or opened.
                if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
                if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
                    // What Qt would pick itself, made here so that stderr carries only our errors.
                    const QByteArray runtime =
                        QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(uint(getuid()));
                    QDir().mkpath(QString::fromLocal8Bit(runtime));
                    QFile::setPermissions(QString::fromLocal8Bit(runtime),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                    qputenv("XDG_RUNTIME_DIR", runtime);
                }
                // Qt picks its platform plugin in this constructor, so the variables above must be
                // set first.
                QGuiApplication app(argc, argv);
                // Drops the program and command names: "quorvin demo --seed 3" passes on "--seed"
                // and "3".
                return c->run(app.arguments().mid(2));
            }
            QCoreApplication app(argc, argv);
            return c->run(app.arguments().mid(2));
        }
        QTextStream(stderr) << "quorvin: unknown command '" << argv[1] << "' (see quorvin --help)\n";
        return 2;
    }
    return runGui(argc, argv);
}
