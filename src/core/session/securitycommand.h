#pragma once

#include <QStringList>
#include <functional>

class QTextStream;

namespace qv {

// "quorvin security --data-folder DIR status|on|off": prints or sets the school's security
// switch (its security file); the change applies at the next start of the program.
int RunSecurityCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// "quorvin user --data-folder DIR set-password LOGIN": stores a login's password in hash form,
// adding the login when it has no row. The password comes from `readPassword` (standard input),
// never from the command line; an empty one changes nothing.
int RunUserCommand(const QStringList& args, const std::function<QString()>& readPassword, QTextStream& out,
                   QTextStream& err);

// Exit codes of both: 0 done, 1 failure (nothing changed), 2 bad arguments.

extern const char* const SecurityUsage;
extern const char* const UserUsage;

} // namespace qv
