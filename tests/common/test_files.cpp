/*
 * Exercises the file helpers on real files in temporary folders: appending and loading lines,
 * moving, copying and deleting by mask, temporary names and path clean-up. Helpers that report
 * trouble to the user do so through a prompter, which PrompterScope replaces so that the tests can
 * read the boxes. Other failures are seen in the return value and in what is left on disk. Two
 * tests lean on process-wide state, the TMPDIR variable and the current folder, and put it back
 * when done.
 */
#include "core/common/files.h"
#include "scriptedprompter.h"
#include "tempfolder.h"

#include "qtprinters.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <gtest/gtest.h>

using namespace qv;

namespace {

// An unreadable file gives "<missing>", so it cannot be confused with an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Lists folders and hidden files too, so leftovers cannot go unnoticed, and sorts by name so that
// the result can be compared with a fixed list.
QStringList names(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Points the temporary folder at a test folder for a scope.
class TmpDirScope {
public:
    // The old value is read in the initialisers, before the body overwrites it. Whether the
    // variable was set is kept apart, since an unset and an empty variable both read as empty.
    explicit TmpDirScope(const QString& dir)
        : m_old(qgetenv("TMPDIR")), m_had(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", dir.toLocal8Bit());
    }
    // Unsets the variable if it was not set before, because an empty TMPDIR is not the same as
    // none.
    ~TmpDirScope() {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray m_old;
    bool m_had;
};

TEST(AppendLine, CreatesAndAppends) {
    qvtest::PrompterScope p;
    qvtest::TempFolder dir;
    const QString file = dir.file("log.txt");
    EXPECT_TRUE(AppendLine(file, "one"));
    EXPECT_TRUE(AppendLine(file, QString::fromUtf8("twö")));
    EXPECT_EQ(readAll(file), QByteArray("one\ntw\xc3\xb6\n"));
    EXPECT_TRUE(p->boxes().isEmpty());
}

TEST(AppendLine, UnwritablePathGivesAccessErrorBox) {
    qvtest::TempFolder dir;
    // Two ways to fail: the parent folder does not exist, and the path is itself a folder. Each
    // round has its own prompter, so exactly one box is expected every time.
    for (const QString& path : {dir.file("missing/sub/log.txt"), dir.path()}) {
        qvtest::PrompterScope p;
        EXPECT_FALSE(AppendLine(path, "x"));
        ASSERT_EQ(p->boxes().size(), 1);
        EXPECT_EQ(p->boxes()[0].caption, "Access Error");
        EXPECT_EQ(p->boxes()[0].text, "Could not access " + path);
    }
}

TEST(MoveFileReplace, ReplacesTheTarget) {
    qvtest::TempFolder dir;
    write(dir.file("a"), "new");
    write(dir.file("b"), "old");
    EXPECT_TRUE(MoveFileReplace(dir.file("a"), dir.file("b")));
    EXPECT_FALSE(QFile::exists(dir.file("a")));
    EXPECT_EQ(readAll(dir.file("b")), "new");
    // The first move took "a" away, so this one has no source and must report failure.
    EXPECT_FALSE(MoveFileReplace(dir.file("a"), dir.file("c"))); // source gone
    QDir(dir.path()).mkdir("sub");
    EXPECT_FALSE(MoveFileReplace(dir.file("b"), dir.file("sub"))); // never over a folder
    EXPECT_EQ(readAll(dir.file("b")), "new");
}

TEST(MoveFileReplace, CopiesAcrossFileSystems) {
    qvtest::TempFolder dir;
    const QString other = "/dev/shm";
    // A rename cannot cross file systems, so the test needs a source on another device. Where
    // /dev/shm is missing, not writable or on the same device, there is nothing to test.
    if (!QFileInfo(other).isWritable() || QStorageInfo(other).device() == QStorageInfo(dir.path()).device())
        GTEST_SKIP() << "no second writable file system";
    // The folder is shared by the whole machine, so the process number keeps test runs going on at
    // the same time apart.
    const QString source =
        other + "/quorvin_move_test_" + QString::number(QCoreApplication::applicationPid());
    write(source, "moved");
    write(dir.file("t"), "old");
    EXPECT_TRUE(MoveFileReplace(source, dir.file("t")));
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(readAll(dir.file("t")), "moved");
    EXPECT_EQ(names(dir.path()), QStringList{"t"}); // no temporary copy left behind
}

TEST(LoadLines, ReadsAllLineBreakStyles) {
    qvtest::TempFolder dir;
    // The byte order mark is dropped, CR LF is one break, two CRs leave an empty line between
    // them, and the final break adds no item. The literal is split because "a" would otherwise be
    // read as part of the hex escape.
    write(dir.file("l.txt"), "\xef\xbb\xbf"
                             "a\r\nb\nc\r\rd\n");
    QStringList list{"old"};
    EXPECT_TRUE(LoadLines(list, dir.file("l.txt")));
    EXPECT_EQ(list, QStringList({"a", "b", "c", "", "d"}));
}

TEST(LoadLines, MissingFileShowsExceptionAndKeepsTheList) {
    qvtest::PrompterScope p;
    qvtest::TempFolder dir;
    QStringList list{"kept"};
    EXPECT_FALSE(LoadLines(list, dir.file("none.txt")));
    // The list must come through a failed load untouched, whereas a successful load replaces its
    // contents.
    EXPECT_EQ(list, QStringList{"kept"});
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].caption, "Exception");
    EXPECT_TRUE(p->boxes()[0].text.contains("none.txt"));
}

TEST(TempFiles, FolderAndNames) {
    qvtest::TempFolder dir;
    TmpDirScope tmp(dir.path());
    EXPECT_EQ(TempFolder(), dir.path());
    // A number other than 0 only builds a name with that number in hex and creates nothing.
    EXPECT_EQ(TempFileName(0xABC), dir.file("_TCABC.tmp"));
    EXPECT_FALSE(QFile::exists(dir.file("_TCABC.tmp")));

    // With 0 the function picks a free number and creates the empty file at once, which reserves
    // the name; that is why the second call must give another.
    const QString first = TempFileName(0), second = TempFileName(0);
    EXPECT_NE(first, second);
    for (const QString& name : {first, second}) {
        EXPECT_TRUE(QFileInfo(name).fileName().contains(QRegularExpression("^_TC[0-9A-F]+\\.tmp$")))
            << name.toStdString();
        EXPECT_TRUE(name.startsWith(dir.path()));
        EXPECT_TRUE(QFileInfo(name).isFile());
        EXPECT_EQ(QFileInfo(name).size(), 0);
    }
}

TEST(TempFiles, NeverRelativeAndEmptyWhenNothingCanBeCreated) {
    qvtest::TempFolder dir;
    {
        TmpDirScope tmp(dir.file("does-not-exist"));
        // An unusable TMPDIR must lead to some other absolute folder, as a relative one would
        // depend on the current folder.
        EXPECT_TRUE(QDir::isAbsolutePath(TempFolder()));
        EXPECT_TRUE(TempFolder().endsWith(QDir::separator()));
    }
    write(dir.file("plain"), "x");
    // No file can be created below a plain file, so the empty string is the sign of failure.
    TmpDirScope tmp(dir.file("plain")); // a file, not a folder
    EXPECT_EQ(TempFileName(0), "");
}

TEST(FileBaseName, Table) {
    // Both slash and backslash end the folder part on every platform. Only the last extension
    // goes, and a name such as ".hidden" counts as all extension, which leaves nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/share/quorvin/lang/Espanol.lng", "Espanol"},
        {"C:\\Program Files\\Quorvin\\Espanol.lng", "Espanol"},
        {"Espanol.lng", "Espanol"},
        {"archive.tar.gz", "archive.tar"},
        {"a.lng.lng", "a.lng"}, // the extension goes where it first occurs
        {"/x/noext", "noext"},
        {"/x/.hidden", ""},
        {"/x/dir/", ""},
    };
    for (const auto& [path, base] : cases)
        EXPECT_EQ(FileBaseName(path), QString(base)) << path;
}

TEST(DeleteMatchingFiles, MaskIsCaseInsensitiveAndSkipsFolders) {
    qvtest::TempFolder dir;
    for (const char* n : {"a.tmp", "b.TMP", ".c.tmp", "d.txt", "noext"})
        write(dir.file(n), "x");
    QDir(dir.path()).mkdir("sub.tmp");
    // The three are a.tmp, b.TMP and the hidden .c.tmp; the folder sub.tmp matches the mask but
    // stays.
    EXPECT_EQ(DeleteMatchingFiles(dir.path(), "*.tmp"), 3);
    EXPECT_EQ(names(dir.path()), QStringList({"d.txt", "noext", "sub.tmp"}));
    // An empty folder name must not fall back to the current folder, and a mask may not lead out
    // of the folder given.
    EXPECT_EQ(DeleteMatchingFiles("", "*.*"), 0);
    EXPECT_EQ(DeleteMatchingFiles(dir.path(), "../*"), 0);
    EXPECT_EQ(DeleteMatchingFiles(dir.path(), "*.*"), 2); // also the name without a dot
    EXPECT_EQ(names(dir.path()), QStringList{"sub.tmp"});
}

TEST(CopyMatchingFiles, CreatesTargetAndReplaces) {
    qvtest::TempFolder src, dst;
    write(src.file("a.lng"), "A");
    write(src.file("b.lng"), "B");
    write(src.file(".h.lng"), "H");
    write(src.file("c.txt"), "C");
    // Makes the source read-only. Its copy may carry the same permission, and the second round has
    // to replace it all the same.
    QFile::setPermissions(src.file("b.lng"), QFile::ReadOwner);
    const QString target = dst.file("deep/er/");
    EXPECT_TRUE(CopyMatchingFiles(src.file("*.lng"), target));
    EXPECT_EQ(names(target), QStringList({".h.lng", "a.lng", "b.lng"}));
    write(src.file("a.lng"), "A2");
    EXPECT_TRUE(CopyMatchingFiles(src.file("*.lng"), target)); // replaces, also the read-only copy
    EXPECT_EQ(readAll(target + "a.lng"), "A2");
    EXPECT_EQ(readAll(target + "b.lng"), "B");
    // A mask that matches nothing is a success and leaves the target as it is.
    EXPECT_TRUE(CopyMatchingFiles(src.file("*.none"), target));
    EXPECT_EQ(names(target).size(), 3);
}

TEST(CopyMatchingFiles, StopsAtTheFirstFailure) {
    qvtest::TempFolder src, dst;
    for (const char* n : {"a.lng", "b.lng", "c.lng"})
        write(src.file(n), n);
    QDir(dst.path()).mkpath("b.lng/inside"); // a folder where b.lng should go
    EXPECT_FALSE(CopyMatchingFiles(src.file("*.lng"), dst.path()));
    // a.lng was copied, b.lng is the folder that stood in the way, and c.lng was never reached.
    // Files copied before the failure stay.
    EXPECT_EQ(names(dst.path()), QStringList({"a.lng", "b.lng"}));
    // a.lng is a plain file in the target by now, so no folder can be made below it.
    EXPECT_FALSE(CopyMatchingFiles(src.file("*.lng"), dst.file("a.lng/x"))); // target cannot be made
    EXPECT_FALSE(CopyMatchingFiles(src.file("*.lng"), ""));
}

TEST(RemoveTrailingBackslash, StripsOneSeparator) {
    const QString s = QDir::separator();
    EXPECT_EQ(RemoveTrailingBackslash("/data/school" + s), "/data/school");
    EXPECT_EQ(RemoveTrailingBackslash("/data/school"), "/data/school");
    // Only one separator is taken off, so a doubled one leaves a single one behind.
    EXPECT_EQ(RemoveTrailingBackslash("/data" + s + s), "/data" + s);
    EXPECT_EQ(RemoveTrailingBackslash(s), s); // the root stays a path
    EXPECT_EQ(RemoveTrailingBackslash(""), "");
    EXPECT_EQ(IncludeTrailingSeparator("/data"), "/data" + s);
    EXPECT_EQ(IncludeTrailingSeparator("/data" + s), "/data" + s);
    // An empty path stays empty, since adding a separator would turn it into the root.
    EXPECT_EQ(IncludeTrailingSeparator(""), "");
}

} // namespace

TEST(AbsoluteFolderPath, TypedNamesBecomeAbsoluteFolders) {
    qvtest::TempFolder dir;
    QDir().mkpath(dir.file("school"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.file("school"));
    // Read back from Qt and not taken from dir, because the system may report the folder under
    // another spelling, for instance with symbolic links resolved.
    const QString here = QDir::currentPath();
    const QString sep = QDir::separator();
    const QString parent = QFileInfo(here).absolutePath();
    struct Case {
        QString typed;
        QString expected;
    } cases[] = {
        {"data", here + sep + "data" + sep},
        {"  ./data/  ", here + sep + "data" + sep},
        {"../other", parent + sep + "other" + sep},
        {".", here + sep},
        {"~", QDir::homePath() + sep},
        {"~/Quorvin", QDir::homePath() + sep + "Quorvin" + sep},
        {"/srv//school/../data", sep + "srv" + sep + "data" + sep},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::AbsoluteFolderPath(c.typed), QDir::toNativeSeparators(c.expected))
            << c.typed.toStdString();
    QDir::setCurrent(previous);
}
