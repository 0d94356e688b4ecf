/*
 * Connects the program to the desktop: it opens documents and URLs, starts programs, and looks up
 * folders, file associations, the user name and the default printer. Opening and starting go
 * through launcher(), one process-wide object that installLauncher can swap, and a failed launch
 * ends in launchError and a false result. RegisteredProgram only reads XDG files and launches
 * nothing, while the printer query runs lpstat directly instead of using the launcher.
 */
#include "core/common/shell.h"

#include "core/common/files.h"
#include "core/common/prompter.h"
#include "core/common/strings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <pwd.h>
#include <unistd.h>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qv {
namespace {

class DesktopLauncher : public Launcher {
public:
    bool openUrl(const QUrl& url) override {
        if (!url.isValid()) return false;
        // QDesktopServices needs a GUI application; headless commands hand over to xdg-open.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return QDesktopServices::openUrl(url);
        // The address is passed as one argument, so no shell splits or expands it. True means only
        // that xdg-open started, not that it found a program for the URL.
        return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
    }
    bool startDetached(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }
};

std::shared_ptr<Launcher>& currentLauncher() {
    static std::shared_ptr<Launcher> l = std::make_shared<DesktopLauncher>();
    return l;
}

void launchError(const QString& text) {
    CaptionBox(QStringLiteral("Launch Error"), text, MsgIcon::Error);
}

// A URL scheme of two or more letters ("http:", "mailto:"); one letter would be a drive.
bool hasUrlScheme(const QString& target) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

bool isBinaryProgram(const QFileInfo& fi) {
    if (!fi.isFile() || !fi.isExecutable()) return false;
    // Binaries are run; scripts (text, even when executable) are opened like documents.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fi);
    if (mime.inherits(QStringLiteral("text/plain"))) return false;
    // A file with the executable bit but none of these types yields false, so ShellOpen hands it
    // to its default program.
    for (const char* type :
         {"application/x-executable", "application/x-sharedlib", "application/x-pie-executable"})
        if (mime.inherits(QLatin1String(type))) return true;
    return false;
}

// Values of `key` in `section` of a desktop-style INI file.
QString iniValue(const QString& file, const QString& section, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&f);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            // Each header line sets the flag anew, so a key of the same name in a later group,
            // such as the Exec of a desktop action, is not taken for the one in the wanted
            // section.
            inSection = line == u'[' + section + u']';
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = line.indexOf(u'=');
        // Only the first "=" splits the line, so a value like "env A=1 viewer" stays whole. A line
        // with nothing before the "=" is skipped, and the first matching key wins.
        if (eq > 0 && line.left(eq).trimmed() == key) return line.mid(eq + 1).trimmed();
    }
    return {};
}

// The command of a desktop entry without field codes, or empty when it is not installed.
QString desktopCommand(const QString& desktopId) {
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    if (file.isEmpty()) return {};
    QString exec = iniValue(file, QStringLiteral("Desktop Entry"), QStringLiteral("Exec"));
    // "viewer %U" becomes "viewer": the code is removed here and the space left behind goes with
    // the final trim.
    exec.replace(QRegularExpression(QStringLiteral("%[fFuUickdDnNvm]")), QString());
    exec.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return exec.trimmed();
}

QString firstInstalled(const QString& idList) {
    // The value is a list in order of preference, such as "a.desktop;b.desktop;". An id without an
    // installed desktop entry is passed over, so a leftover from a removed program does not hide
    // the next candidate.
    for (const QString& id : idList.split(u';', Qt::SkipEmptyParts)) {
        const QString cmd = desktopCommand(id.trimmed());
        if (!cmd.isEmpty()) return cmd;
    }
    return {};
}

} // namespace

std::shared_ptr<Launcher> installLauncher(std::shared_ptr<Launcher> l) {
    // Holding the old launcher here keeps it alive across the assignment, so a test can put it
    // back afterwards.
    auto old = currentLauncher();
    currentLauncher() = l ? std::move(l) : std::make_shared<DesktopLauncher>();
    return old;
}

Launcher& launcher() {
    return *currentLauncher();
}

QString SpecialFolder(SpecialFolderId id) {
    QString path;
    switch (id) {
    case SpecialFolderId::AppData:
        path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        break;
    case SpecialFolderId::Documents:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case SpecialFolderId::PublicDocuments:
        path = qEnvironmentVariable("QUORVIN_PUBLIC_DOCUMENTS");
        // A variable that is set but empty counts as unset.
        if (path.isEmpty()) path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    }
    if (path.isEmpty()) return {};
    // cleanPath drops doubled and trailing slashes first, so "/srv/data//" ends up as
    // "/srv/data/".
    return IncludeTrailingSeparator(QDir::toNativeSeparators(QDir::cleanPath(path)));
}

bool OpenUrl(const QString& url, bool confirm) {
    // A refusal returns false without an error box; the caller gets the same result as for a
    // failed launch.
    if (confirm && ConfirmBox(QStringLiteral("Connect to the Internet now?"), BtnYesNo) != BtnYes)
        return false;
    if (launcher().openUrl(QUrl(url))) return true;
    launchError(QStringLiteral("Could not start your Internet browser"));
    return false;
}

bool ShellOpen(const QString& target) {
    bool ok = false;
    const QFileInfo fi(target);
    if (!target.isEmpty()) {
        // An existing path is tested before the scheme, so a file whose name looks like "ab:c" is
        // opened as a file and not as a URL.
        if (fi.exists()) {
            // The absolute path matters for programs: a bare name would be searched for in PATH
            // instead of the working folder.
            ok = isBinaryProgram(fi) ? launcher().startDetached(fi.absoluteFilePath(), {})
                                     : launcher().openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
        } else if (hasUrlScheme(target)) {
            ok = launcher().openUrl(QUrl(target));
        }
    }
    if (!ok) launchError(QStringLiteral("Could not launch ") + target);
    return ok;
}

bool ShellOpenParams(const QString& program, const QString& parameters) {
    // Parameters such as -t "my file" arrive as two arguments, -t and my file.
    const bool ok =
        !program.isEmpty() && launcher().startDetached(program, QProcess::splitCommand(parameters));
    if (!ok) launchError(QStringLiteral("Could not launch ") + program);
    return ok;
}

QString RegisteredProgram(const QString& extension) {
    QString ext = extension.trimmed();
    if (ext.isEmpty()) return {};
    if (!ext.startsWith(u'.')) ext.prepend(u'.');
    // MatchExtension looks at the name alone, so the made-up "file.txt" does not have to exist.
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + ext, QMimeDatabase::MatchExtension);
    // An unknown extension gives the default type, which says nothing about a suitable program.
    if (!mime.isValid() || mime.isDefault()) return {};
    // Aliases are searched too, because a list may register a program under another name of the
    // same type.
    const QStringList names = QStringList{mime.name()} + mime.aliases();

    QStringList lists;
    // Configuration folders go in before application folders, so a choice made in the user's
    // settings outranks one that comes with installed applications.
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << dir + QStringLiteral("/mimeapps.list");
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        lists << dir + QStringLiteral("/mimeapps.list");
    QString command;
    for (const QString& list : lists) {
        // Names are the inner loop: an alias found in an earlier list beats the main name in a
        // later one.
        for (const QString& name : names) {
            command = firstInstalled(iniValue(list, QStringLiteral("Default Applications"), name));
            if (!command.isEmpty()) break;
        }
        if (!command.isEmpty()) break;
    }
    // The cache only says which programs can open the type, not which is preferred, so it is read
    // only when no list gave an installed default.
    if (command.isEmpty()) {
        for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
            for (const QString& name : names) {
                command = firstInstalled(
                    iniValue(dir + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache"), name));
                if (!command.isEmpty()) break;
            }
            if (!command.isEmpty()) break;
        }
    }
    if (command.startsWith(u'"')) {
        // For "/opt/my app/run" --new, with the path in quotes, the result is /opt/my app/run.
        // Without a closing quote the rest of the text is returned.
        const qsizetype close = command.indexOf(u'"', 1);
        return close < 0 ? command.mid(1) : command.mid(1, close - 1);
    }
    return command;
}

QString UserNameOrMarker(const QString& name, bool readable) {
    // The length is tested before trimming, so 28 letters followed by two spaces already give
    // "Error".
    if (!readable || name.size() >= 30) return QStringLiteral("Error");
    const QString trimmed = name.trimmed();
    return IsBlank(trimmed) ? QStringLiteral("Blank") : trimmed;
}

QString WindowsUserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no limit; a fixed size is used then.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    // A missing entry also returns 0 but leaves result null, so both are checked. pw_name points
    // into buffer and has to be copied into a QString while buffer exists.
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name)
        return UserNameOrMarker(QString::fromLocal8Bit(result->pw_name), true);
    // No passwd entry (some containers): the environment is the next best source.
    const QString env = qEnvironmentVariable("USER");
    // An unset variable is null and gives "Error"; one that is set but empty gives "Blank".
    return UserNameOrMarker(env, !env.isNull());
}

bool HasDefaultPrinter() {
    QProcess lpstat;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C")); // the answer is parsed
    lpstat.setProcessEnvironment(env);
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    if (!lpstat.waitForStarted(5000)) return false; // no printing system installed
    // A print system that does not answer must not block the caller forever. After ten seconds
    // lpstat is killed, the short second wait lets it end before the QProcess is destroyed, and -1
    // stands in for the exit code.
    if (!lpstat.waitForFinished(10000)) {
        lpstat.kill();
        lpstat.waitForFinished(1000);
        MsgBox(QStringLiteral("Error: -1"), MsgIcon::Error);
        return false;
    }
    if (lpstat.exitStatus() != QProcess::NormalExit || lpstat.exitCode() != 0) {
        MsgBox(QStringLiteral("Error: ") + QString::number(lpstat.exitCode()), MsgIcon::Error);
        return false;
    }
    const QString out = QString::fromLocal8Bit(lpstat.readAllStandardOutput());
    // MultilineOption lets "^" match at each line start. The anchor matters: "system default
    // destination: Office" matches, while "no system default destination" does not.
    static const QRegularExpression line(QStringLiteral("^system default destination:\\s*(\\S.*)$"),
                                         QRegularExpression::MultilineOption);
    return line.match(out).hasMatch();
}

void TrimWorkingSet() {
#if defined(__GLIBC__)
    // The 0 asks for no spare room to be kept at the top of the heap.
    malloc_trim(0);
#endif
}

} // namespace qv
