/*
 * Runs the desktop program from its command line to its exit code. An option error returns 2
 * before any program hook is installed; otherwise the hooks go in, the paths are filled and
 * RunProgram decides the result. An exception that gets this far is reported and gives 1.
 */
#include "startup.h"

#include "core/config/config.h"
#include "core/scheduling/classclash.h"
#include "ui/app/application.h"
#include "ui/app/program.h"
#include "ui/app/programwiring.h"
#include "ui/common/messageboxprompter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

int runGui(int argc, char* argv[]) {
    qv::TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvin"));
    QApplication::setOrganizationName(QStringLiteral("Quorvin"));

    QCommandLineParser parser;
    QCommandLineOption dataFolder(QStringLiteral("data-folder"), QStringLiteral("Data folder for this run."),
                                  QStringLiteral("DIR"));
    parser.addOption(dataFolder);
    if (!parser.parse(app.arguments())) {
        QTextStream(stderr) << "quorvin: " << parser.errorText() << "\n";
        return 2;
    }
    qv::InstallProgramHooks();

    qv::ConfigPaths paths;
    // Without the option DataPath keeps its default. A relative folder is fixed against the
    // current directory here, so a later change of directory cannot move it.
    if (parser.isSet(dataFolder)) paths.DataPath = QDir(parser.value(dataFolder)).absolutePath();
    try {
        return qv::RunProgram(paths);
    } catch (const std::exception& e) {
        // The start-up and closing steps report their own failures; this is the last net.
        qv::ReportEscapedException(QString::fromUtf8(e.what()));
        return 1;
    }
}
