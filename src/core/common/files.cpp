/*
 * Reads, writes, moves, copies and deletes files, and shapes paths and file names. Replacing a
 * file goes through a temporary file and a rename, so that the target changes in one step:
 * copyReplacing does this for MoveFileReplace and CopyMatchingFiles, QSaveFile for
 * WriteFileAtomically. AppendLine and LoadLines also show the user a message box on failure; the
 * other functions leave reporting to the caller.
 */
#include "core/common/files.h"

#include "core/common/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <filesystem>
#include <system_error>

namespace qv {
namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString& s) {
    return fs::path(s.toStdU16String());
}

// Copies `source` next to `target` under a temporary name and renames it over the target, so a
// reader never sees a half-written file and a read-only target is still replaced.
bool copyReplacing(const QString& source, const QString& target) {
    std::error_code ec;
    const fs::path dst = toPath(target);
    fs::path tmp = dst;
    // The temporary name stays in the target's folder, so the rename does not cross file systems.
    // The random number keeps copies running at the same time apart.
    tmp += ".~" + std::to_string(QRandomGenerator::global()->generate());
    if (!fs::copy_file(toPath(source), tmp, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, dst, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return false;
    }
    return true;
}

QStringList matchingFiles(const QString& folder, QString mask) {
    // A mask is a bare name pattern; one with a folder part matches nothing, so callers split the
    // folder off first, as CopyMatchingFiles does.
    if (mask.contains(u'/') || mask.contains(QDir::separator())) return {};
    if (mask == u"*.*") mask = QStringLiteral("*"); // also names without a dot
    return QDir(folder).entryList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

bool AppendLine(const QString& file, const QString& line) {
    QFile f(file);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Append);
    if (ok) {
        const QByteArray bytes = line.toUtf8() + '\n';
        ok = f.write(bytes) == bytes.size() && f.flush();
        f.close();
        // The error is read after close, so a failure while closing counts too.
        ok = ok && f.error() == QFileDevice::NoError;
    }
    if (!ok)
        CaptionBox(QStringLiteral("Access Error"), QStringLiteral("Could not access ") + file,
                   MsgIcon::Error);
    return ok;
}

bool WriteFileAtomically(const QString& file, const QByteArray& data, QString* error) {
    QSaveFile out(file);
    // The existing file stays as it was until commit succeeds. After an earlier failure the
    // temporary file is discarded when out goes out of scope.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        if (error) *error = out.errorString();
        return false;
    }
    return true;
}

bool MoveFileReplace(const QString& source, const QString& target) {
    if (!QFileInfo(source).isFile() || QFileInfo(target).isDir()) return false;
    std::error_code ec;
    fs::rename(toPath(source), toPath(target), ec);
    if (!ec) return true;
    // Only a move between file systems falls back to copying; after any other error the source is
    // still in place.
    if (ec != std::errc::cross_device_link) return false;
    if (!copyReplacing(source, target)) return false;
    // The source goes only once the copy is complete. If removing it fails the result is false,
    // although the target has already been replaced.
    fs::remove(toPath(source), ec);
    return !ec;
}

bool LoadLines(QStringList& list, const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        CaptionBox(QStringLiteral("Exception"),
                   QStringLiteral("Cannot open file \"%1\". %2")
                       .arg(QDir::toNativeSeparators(file), f.errorString()),
                   MsgIcon::Error);
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        CaptionBox(QStringLiteral("Exception"),
                   QStringLiteral("Cannot read file \"%1\". %2")
                       .arg(QDir::toNativeSeparators(file), f.errorString()),
                   MsgIcon::Error);
        return false;
    }
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QStringList lines;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype e = i;
        while (e < text.size() && text[e] != u'\r' && text[e] != u'\n')
            ++e;
        lines << text.mid(i, e - i);
        // CR LF counts as one break. A break at the very end adds no empty line: "a" plus LF gives
        // one item.
        if (e < text.size() && text[e] == u'\r' && e + 1 < text.size() && text[e + 1] == u'\n') ++e;
        i = e + 1;
    }
    // Assigned only here, so a failed read leaves the caller's list unchanged.
    list = lines;
    return true;
}

QString TempFolder() {
    QString path = QDir::tempPath();
    if (path.isEmpty()) path = QStringLiteral("/tmp"); // TMPDIR names a missing folder
    return IncludeTrailingSeparator(QDir::toNativeSeparators(path));
}

QString TempFileName(quint32 unique) {
    const QString folder = TempFolder();
    const auto nameFor = [&](quint32 n) {
        return folder + QStringLiteral("_TC") + QString::number(n, 16).toUpper() + QStringLiteral(".tmp");
    };
    // A given number only builds a name and touches no file. With 0 an empty file is created and
    // left in place, to reserve the name for the caller.
    if (unique != 0) return nameFor(unique);
    // Start at a random number and walk on; O_EXCL creation makes the pick race-free.
    const quint32 start = QRandomGenerator::global()->bounded(1u, 0x10000u);
    for (quint32 i = 0; i < 0xFFFF; ++i) {
        // Keeps n between 1 and 0xFFFF and visits each number once: after 0xFFFF comes 0xFFFE + 1,
        // remainder 0, plus 1, so 1.
        const quint32 n = (start - 1 + i) % 0xFFFF + 1;
        const QString name = nameFor(n);
        QFile f(name);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return name;
        if (!QFileInfo::exists(name)) return {}; // the folder itself refuses new files
    }
    return {};
}

QString FileBaseName(const QString& path) {
    // The folder is cut off first, so a dot in a folder name does not count. "a/b.tar.gz" gives
    // "b.tar", and ".profile" gives the empty text.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return name;
    const QString ext = name.mid(dot);
    return name.remove(name.indexOf(ext), ext.size());
}

int DeleteMatchingFiles(const QString& folder, const QString& mask) {
    // QDir takes an empty path as the working directory, whose files would otherwise be deleted.
    if (folder.isEmpty()) return 0;
    const QDir dir(folder);
    int deleted = 0;
    for (const QString& name : matchingFiles(folder, mask))
        if (QFile::remove(dir.filePath(name))) ++deleted;
    return deleted;
}

bool CopyMatchingFiles(const QString& sourceMask, const QString& targetFolder) {
    // The target folder is created before the search, so it exists, and the result is true, even
    // when no file matches.
    if (targetFolder.isEmpty() || !QDir().mkpath(targetFolder)) return false;
    const QString mask = QDir::fromNativeSeparators(sourceMask);
    const qsizetype slash = mask.lastIndexOf(u'/');
    // The slash is kept so that "/x*" searches the root; without it the folder would be empty.
    const QString folder = slash < 0 ? QStringLiteral(".") : mask.left(slash + 1);
    const QDir source(folder), target(targetFolder);
    // The first failure ends the loop; files copied before it stay in the target.
    for (const QString& name : matchingFiles(folder, mask.mid(slash + 1)))
        if (!copyReplacing(source.filePath(name), target.filePath(name))) return false;
    return true;
}

QString RemoveTrailingBackslash(const QString& path) {
    const QChar sep = QDir::separator();
    // The length check keeps the root "/" whole. Only one separator is removed.
    if (path.size() > 1 && path.endsWith(sep)) return path.left(path.size() - 1);
    return path;
}

QString IncludeTrailingSeparator(const QString& path) {
    // An empty path stays empty; adding a separator would turn it into the root.
    if (path.isEmpty() || path.endsWith(QDir::separator())) return path;
    return path + QDir::separator();
}

} // namespace qv

namespace qv {

QString AbsoluteFolderPath(const QString& typed) {
    QString path = typed.trimmed();
    if (path.isEmpty()) return path;
    // Only the user's own home is expanded: "~/data" becomes the home path plus "/data", while
    // "~name" is treated as an ordinary relative name.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // A relative path is resolved against the working directory. cleanPath drops a trailing
    // separator, so it is added last.
    return IncludeTrailingSeparator(QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath())));
}

} // namespace qv
