/*
 * Carries out two commands on a data folder: one shows or sets the switch in its security file,
 * the other stores a login's password through the data module. Both check their words first, then
 * make the folder path absolute and require data files in it before going on. While the real work
 * runs, a CommandPrompter stands in for the installed prompter, so messages raised by the called
 * code go to the error stream. RunSecurityCommand also reads its `told` flag, to avoid reporting
 * one failure twice.
 */
#include "core/session/securitycommand.h"

#include "core/common/files.h"
#include "core/common/prompter.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/security/secure.h"
#include "core/security/securityfile.h"
#include "core/security/securitytable.h"
#include "core/session/commandargs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <exception>

namespace qv {

const char* const SecurityUsage = "security --data-folder DIR status|on|off";
const char* const UserUsage = "user --data-folder DIR set-password LOGIN   (password on standard input)";

namespace {

// Messages of the core (the security file's) go to stderr as this command's one line.
class CommandPrompter : public Prompter {
public:
    // Keeps the pointer and the stream reference without copying, so both must outlive the
    // prompter. The callers pass a literal and their own `err`.
    CommandPrompter(const char* command, QTextStream& err) : m_command(command), m_err(err) {}
    // Prints the text and answers at once, since nobody is there to press a button.
    int ask(const QString&, const QString& text, MsgIcon, int buttons) override {
        m_err << "quorvin " << m_command << ": " << text << "\n";
        m_err.flush();
        told = true;
        // The first offered button in this order is the answer: Ok with Cancel gives Ok, Cancel
        // with No gives Cancel. Another button is not picked while one of these is offered.
        for (int b : {BtnOk, BtnCancel, BtnNo})
            if (buttons & b) return b;
        return BtnOk;
    }
    // Stays true after the first message, which lets a caller return 1 without adding a line of
    // its own.
    bool told = false;

private:
    const char* m_command;
    QTextStream& m_err;
};

// Puts a prompter in place for a scope. The destructor restores the earlier one on each way out,
// exceptions included.
struct PrompterGuard {
    std::shared_ptr<Prompter> previous;
    explicit PrompterGuard(std::shared_ptr<Prompter> p) : previous(installPrompter(std::move(p))) {}
    ~PrompterGuard() { installPrompter(previous); }
};

// The program's path is known only through an application object; without one the folder is empty.
QString programFolder() {
    return QCoreApplication::instance() ? IncludeTrailingSeparator(QCoreApplication::applicationDirPath())
                                        : QString();
}

} // namespace

int RunSecurityCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    // The last argument lets words without an option through; they arrive in `positional`.
    const ParsedArgs p = ParseCommandArgs(args, {"--data-folder"}, {}, true);
    if (!p.error.isEmpty()) return CommandFailure(err, "security", p.error, 2);
    if (!p.values.contains("--data-folder")) return CommandFailure(err, "security", "--data-folder is required", 2);
    // The size is tested first, so first() is not called on an empty list. The match is exact:
    // "ON" is refused.
    if (p.positional.size() != 1 || !QStringList{"status", "on", "off"}.contains(p.positional.first()))
        return CommandFailure(err, "security", "say status, on or off", 2);
    const QString action = p.positional.first();
    const QString folder = IncludeTrailingSeparator(QFileInfo(p.values["--data-folder"]).absoluteFilePath());
    if (!HasDataFiles(folder))
        return CommandFailure(err, "security",
                              QStringLiteral("%1 is not a data folder").arg(QDir::toNativeSeparators(folder)), 1);

    auto prompter = std::make_shared<CommandPrompter>("security", err);
    const PrompterGuard guard(prompter);
    const QString file = SecurityFilePath(folder);
    TSecure secure;
    // If loading fails after the prompter has printed something, that line is the report. Only a
    // silent failure gets the "is damaged" line.
    if (action == QLatin1String("status")) {
        // Reads only: a folder without the file has security off, as the program would make it.
        if (QFileInfo::exists(file) && !LoadSecurity(secure, file))
            return prompter->told ? 1
                                  : CommandFailure(err, "security",
                                                   QStringLiteral("%1 is damaged").arg(QDir::toNativeSeparators(file)), 1);
        out << (secure.Enabled ? "on" : "off") << "\n";
        out.flush();
        return 0;
    }
    // No result is taken from this call; a message through the prompter is the sign of failure, so
    // `told` must be looked at before going on.
    EnsureSecurityFile(programFolder(), folder);
    if (prompter->told) return 1;
    LoadSecurity(secure, file);
    // Only on and off get this far, because status has already returned.
    secure.Enabled = action == QLatin1String("on");
    if (!SaveSecurity(secure, file)) return 1;
    out << "security " << action << " for " << QDir::toNativeSeparators(folder)
        << " (from the next start of the program)\n";
    out.flush();
    return 0;
}

int RunUserCommand(const QStringList& args, const std::function<QString()>& readPassword, QTextStream& out,
                   QTextStream& err) {
    const ParsedArgs p = ParseCommandArgs(args, {"--data-folder"}, {}, true);
    if (!p.error.isEmpty()) return CommandFailure(err, "user", p.error, 2);
    if (!p.values.contains("--data-folder")) return CommandFailure(err, "user", "--data-folder is required", 2);
    if (p.positional.size() != 2 || p.positional.first() != QLatin1String("set-password"))
        return CommandFailure(err, "user", "say set-password LOGIN", 2);
    const QString login = p.positional.at(1).trimmed();
    // A login with outer blanks is refused, not shortened, so the name stored is the one typed.
    // Length 30 passes and 31 does not.
    if (login.isEmpty() || login.size() > 30 || login != p.positional.at(1))
        return CommandFailure(err, "user", "LOGIN must be 1 to 30 characters without surrounding blanks", 2);
    const QString folder = IncludeTrailingSeparator(QFileInfo(p.values["--data-folder"]).absoluteFilePath());
    if (!HasDataFiles(folder))
        return CommandFailure(err, "user",
                              QStringLiteral("%1 is not a data folder").arg(QDir::toNativeSeparators(folder)), 1);

    // Asked for only after the arguments and the folder have passed, so nobody types a password
    // for a command that cannot run. An unset function counts as no password.
    const QString password = readPassword ? readPassword() : QString();
    if (password.isEmpty()) return CommandFailure(err, "user", "no password was given; nothing changed", 1);
    if (password.size() > 1024) return CommandFailure(err, "user", "the password is too long; nothing changed", 1);

    // Declared outside the try block, so it outlives `dm`: messages raised while the data module
    // closes still reach `err`.
    const PrompterGuard guard(std::make_shared<CommandPrompter>("user", err));
    try {
        TDM dm;
        dm.connectTo(folder);
        // Tested before the password is stored, which is what makes "nothing changed" true.
        if (dm.DB.readOnly())
            return CommandFailure(
                err, "user",
                QStringLiteral("%1 cannot be written; nothing changed").arg(QDir::toNativeSeparators(folder)), 1);
        // True means a new login row was made, false that an existing one got the password; the
        // output line differs accordingly.
        const bool added = SetLoginPassword(dm, login, password);
        out << (added ? "added " : "password set for ") << login << "\n";
        out.flush();
        return 0;
    } catch (const EngineError& e) {
        return CommandFailure(err, "user", e.message(), 1);
    } catch (const std::exception& e) {
        return CommandFailure(err, "user", QString::fromUtf8(e.what()), 1);
    }
}

} // namespace qv
