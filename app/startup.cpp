#include "startup.h"

#include "ui/app/program.h"
#include "ui/common/messageboxprompter.h"
#include "core/config/config.h"
#include "core/scheduling/classclash.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

int runGui(int argc, char* argv[]) {
    QApplication app(argc, argv);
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
    qv::installMessageBoxPrompter();
    // Rules every data module carries (the room warning on saving a class).
    qv::InstallClassRules();

    qv::ConfigPaths paths;
    if (parser.isSet(dataFolder)) paths.DataPath = QDir(parser.value(dataFolder)).absolutePath();
    return qv::RunProgram(paths);
}
