#include "fMain.h"

#include <QStatusBar>

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Quorvin"));
    resize(1000, 700);
    statusBar()->showMessage(QStringLiteral("Ready"));
}
