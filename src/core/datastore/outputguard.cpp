/*
 * Decides whether writing to a path would overwrite one of the data folder's own files.
 * RefuseOutputTarget words the refusal around ProtectedDataFileFor, which resolves the path,
 * compares folder and name, and then looks for a protected file that is the same file on disk. An
 * empty string means no match at each stage.
 */
#include "core/datastore/outputguard.h"

#include "core/datastore/database.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace qv {
namespace {

// The path a write to `target` ends up at: absolute, "." and ".." gone, links followed (also
// a dangling last link, since writing through it makes its target).
QString resolvedTarget(const QString& target) {
    QString path = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    // The limit ends a circle of links, such as a pointing to b and b back to a.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(path);
        if (!info.isSymLink()) break;
        const QString next = info.symLinkTarget();
        if (next.isEmpty()) break;
        path = QDir::cleanPath(next);
    }
    const QFileInfo info(path);
    // The folder is made canonical, not the whole path, because canonicalFilePath() is empty for a
    // file that does not exist yet. If /home/out links to /data, then /home/out/x.csv becomes
    // /data/x.csv.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

#ifdef Q_OS_UNIX
// Device and inode together identify a file whatever its name; a path that cannot be read by stat
// counts as different.
bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
#else
bool sameFile(const QString&, const QString&) {
    return false;
}
#endif

} // namespace

QStringList ProtectedDataFileNames() {
    const QString db = TDatabase::databaseFileName();
    return {db,
            db + QStringLiteral("-journal"),
            db + QStringLiteral("-wal"),
            db + QStringLiteral("-shm"),
            QStringLiteral("Quorvin.Ini"),
            QStringLiteral("Quorvin.key"),
            QStringLiteral("quorvin.obj"),
            QStringLiteral("Sites.Dt")};
}

QString ProtectedDataFileFor(const QString& target, const QString& dataFolder) {
    if (target.trimmed().isEmpty() || dataFolder.trimmed().isEmpty()) return {};
    // Canonical like the resolved target's folder, so the two can be compared as plain text. A
    // missing folder gives an empty path and ends the check.
    const QString folder = QFileInfo(dataFolder).canonicalFilePath();
    if (folder.isEmpty()) return {};
    const QString resolved = resolvedTarget(target);
    const QFileInfo info(resolved);
    // Needs no existing file, so a -wal name is caught even while no such file is there.
    if (info.absolutePath() == folder) {
        for (const QString& name : ProtectedDataFileNames())
            if (info.fileName().compare(name, Qt::CaseInsensitive) == 0)
                return QDir(folder).filePath(info.fileName());
    }
    // A hard link elsewhere shares the protected file's contents.
    if (info.exists()) {
        // Lists the names as spelled on disk, since stat on a case-sensitive file system would
        // miss a protected file written in other case.
        const QStringList present =
            QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& entry : present)
            for (const QString& name : ProtectedDataFileNames())
                if (entry.compare(name, Qt::CaseInsensitive) == 0 &&
                    sameFile(resolved, QDir(folder).filePath(entry)))
                    return QDir(folder).filePath(entry);
    }
    return {};
}

QString RefuseOutputTarget(const QString& target, const QString& dataFolder) {
    const QString hit = ProtectedDataFileFor(target, dataFolder);
    if (hit.isEmpty()) return {};
    return QStringLiteral("refusing to write %1: it is the data folder's own file %2")
        .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(hit));
}

} // namespace qv
