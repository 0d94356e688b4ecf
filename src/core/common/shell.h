#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

// Shell and system services, mapped to this desktop. Launch failures are reported in a box
// captioned "Launch Error"; nothing here raises.
namespace qv {

// The shell folders the program uses.
enum class SpecialFolderId {
    AppData,         // per-user settings root (XDG config home, e.g. ~/.config/)
    Documents,       // the user's documents folder
    PublicDocuments, // data shared by the programs of this machine: $QUORVIN_PUBLIC_DOCUMENTS
                     // when set, else the XDG data home (e.g. ~/.local/share/)
};

// Everything that starts another program goes through one installed Launcher, so tests and
// headless runs can record launches instead of opening windows.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Opens a URL (web address, mailto:, local file or folder) with the desktop's default program.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program detached, with its arguments passed as they are (no shell).
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

// Installs the launcher for the whole process and returns the previous one; null restores the
// desktop launcher (QDesktopServices with a GUI application, xdg-open otherwise).
std::shared_ptr<Launcher> installLauncher(std::shared_ptr<Launcher> launcher);
Launcher& launcher();

// The folder with a trailing separator, or empty when the desktop does not define it.
QString SpecialFolder(SpecialFolderId id);
// With confirm, first asks "Connect to the Internet now?" (Yes/No; false on No). Then opens the
// URL; on failure shows "Could not start your Internet browser" ("Launch Error") and returns false.
bool OpenUrl(const QString& url, bool confirm);
// Opens a document, folder, executable program or URL; on failure shows
// "Could not launch " + target ("Launch Error") and returns false.
bool ShellOpen(const QString& target);
// Starts `program` with `parameters` split like a command line (quotes group words; no shell is
// involved). On failure shows "Could not launch " + program ("Launch Error") and returns false.
bool ShellOpenParams(const QString& program, const QString& parameters);
// The command registered to open files with `extension` (".txt"): the default application of the
// extension's MIME type from the XDG mimeapps.list files (falling back to mimeinfo.cache), as
// the Exec line of its desktop entry without field codes; when it starts with a quote, the text
// between the first pair of quotes. Empty when nothing is registered.
QString RegisteredProgram(const QString& extension);
// The login name of the process owner, trimmed: "Error" when it cannot be read or has 30 or more
// characters, "Blank" when it is blank.
QString WindowsUserName();
// The rule above applied to a name read from the system (`readable` false: it could not be read).
QString UserNameOrMarker(const QString& name, bool readable);
// True when the printing system names a default printer (`lpstat -d`). Without a printing
// system (no lpstat) the answer is false, silently; when lpstat fails, "Error: " + its exit
// code is shown and the answer is false.
bool HasDefaultPrinter();
// Returns freed heap memory to the system (malloc_trim on glibc; nothing elsewhere).
void TrimWorkingSet();

} // namespace qv
