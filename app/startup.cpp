#include "startup.h"

#include "common/messageboxprompter.h"
#include "shell/fMain.h"

#include <QApplication>
#include <QCommandLineParser>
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
    TfrmMain w;
    w.show();
    return app.exec();
}
