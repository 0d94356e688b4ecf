// "quorvin security" and "quorvin user": the security switch and login passwords from a script.
#include "commands.h"
#include "core/session/securitycommand.h"

#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// One line of standard input without its line end. At a terminal the typed characters are not
// shown, and the password is asked twice.
QString readLine(bool quiet) {
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal && quiet) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line.push_back(char(c));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (terminal && quiet) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

QString readPassword() {
    if (!isatty(STDIN_FILENO)) return readLine(false);
    std::fputs("New password: ", stderr);
    const QString first = readLine(true);
    std::fputs("Re-enter new password: ", stderr);
    if (readLine(true) != first) {
        std::fputs("quorvin user: passwords do not match; nothing changed\n", stderr);
        std::exit(1);
    }
    return first;
}

const QvCommand security("security", qv::SecurityUsage, [](const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    return qv::RunSecurityCommand(args, out, err);
});

const QvCommand user("user", qv::UserUsage, [](const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    return qv::RunUserCommand(args, readPassword, out, err);
});

} // namespace
