#pragma once

// Runs the built program as a script would: no display, the exit code and stderr kept.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qvtest {

struct Outcome {
    int code = -1;
    QString err;
};

inline Outcome RunHeadless(const QStringList& args, int timeoutMs = 60000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM"); // the command must not need a display of its own
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUORVIN_EXE), args);
    p.waitForFinished(timeoutMs);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

} // namespace qvtest
