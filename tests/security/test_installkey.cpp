/*
 * The install key tests work on real files in a temporary folder: a key is read from its place,
 * moved there from an older place, or made when none exists, and a file of the wrong length is
 * refused. The sealed text tests need no files and use fixed 32-byte keys. They check that a text
 * opens with the key that sealed it and that a wrong key or a damaged value gives no result
 * instead of an exception or garbage.
 */
#include "core/security/installkey.h"
#include "tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace qv;

namespace {
// A failed ASSERT leaves only this helper, not the calling test. Opening for writing empties an
// existing file, and the bytes are on disk once the QFile is destroyed on return.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(InstallKey, IsMadeOnceAndThenReused) {
    qvtest::TempFolder dir;
    const QString path = dir.file("sub/Quorvin.key");
    InstallKey key(path);
    // Reading alone makes no key; only readOrCreate does, and it also makes the missing "sub"
    // folder.
    EXPECT_FALSE(key.read().has_value());
    const QByteArray made = key.readOrCreate();
    EXPECT_EQ(made.size(), InstallKey::Size);
    EXPECT_EQ(QFileInfo(path).size(), InstallKey::Size);
    EXPECT_EQ(key.existingPath(), path);
    // A second object on the same path must get the key from the file, not from memory. A
    // different path gets a different key, so the key is not a fixed value.
    EXPECT_EQ(InstallKey(path).readOrCreate(), made);
    EXPECT_NE(InstallKey(dir.file("other.key")).readOrCreate(), made);
}

TEST(InstallKey, AnOldKeyIsReadOnceAndMovedToItsPlace) {
    qvtest::TempFolder dir;
    writeBytes(dir.file("second.key"), QByteArray(32, 'b'));
    writeBytes(dir.file("third.key"), QByteArray(32, 'c'));
    // Older places are tried in list order: first.key is missing, so second.key is taken and
    // third.key is never touched.
    InstallKey key(dir.file("data/Quorvin.key"),
                   {dir.file("first.key"), dir.file("second.key"), dir.file("third.key")});
    EXPECT_EQ(key.existingPath(), dir.file("second.key"));
    EXPECT_EQ(key.readOrCreate(), QByteArray(32, 'b'));
    EXPECT_FALSE(QFileInfo::exists(dir.file("second.key")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("third.key")));
    EXPECT_EQ(key.existingPath(), dir.file("data/Quorvin.key"));
    // No older places are given here, so the key must really be in the new file.
    EXPECT_EQ(InstallKey(dir.file("data/Quorvin.key")).readOrCreate(), QByteArray(32, 'b'));
}

#ifdef Q_OS_UNIX
// The key file is made unreadable to other accounts at creation, whatever the umask.
TEST(InstallKey, IsMadeReadableByOwnerAndGroupOnly) {
    // A umask can only take permissions away. With owner read and write plus group read (0640), 0
    // and 022 change nothing, while 077 clears the group bit and leaves 0600.
    struct Case {
        mode_t umask;
        QFile::Permissions expected;
    } cases[] = {
        {0, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup},
        {022, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup},
        {077, QFile::ReadOwner | QFile::WriteOwner},
    };
    for (const Case& c : cases) {
        qvtest::TempFolder dir;
        // The umask belongs to the whole process, so it is put back before the checks.
        const mode_t previous = ::umask(c.umask);
        InstallKey(dir.file("Quorvin.key")).readOrCreate();
        // Moving an old world-readable key makes the same restricted file.
        writeBytes(dir.file("old.key"), QByteArray(32, 'o'));
        // Qt's permission flags are hexadecimal digits for owner, user, group and other, so this
        // lets everyone read. It is set explicitly because under umask 077 the file would already
        // be private.
        QFile::setPermissions(dir.file("old.key"), QFile::Permissions(0x6644));
        // read() is enough to move an old key.
        InstallKey(dir.file("moved/Quorvin.key"), {dir.file("old.key")}).read();
        ::umask(previous);
        // Drops Qt's separate flags for the current user, which the expected values do not list.
        const auto mode = [](const QString& f) {
            return QFileInfo(f).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                 QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                 QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        };
        EXPECT_EQ(mode(dir.file("Quorvin.key")), c.expected) << std::oct << c.umask;
        EXPECT_EQ(mode(dir.file("moved/Quorvin.key")), c.expected) << std::oct << c.umask;
        // This also shows that old.key is gone; the moved key lies in a subfolder and is not
        // listed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Quorvin.key"})
            << "no temporary file is left";
    }
}
#endif

TEST(InstallKey, DamagedFileIsAnErrorNotANewKey) {
    qvtest::TempFolder dir;
    // An empty file, one byte short and one byte long: even the empty one counts as damaged, not
    // as missing.
    for (const QByteArray& bytes : {QByteArray(), QByteArray(31, 'x'), QByteArray(33, 'x')}) {
        writeBytes(dir.file("Quorvin.key"), bytes);
        InstallKey key(dir.file("Quorvin.key"));
        EXPECT_THROW(key.readOrCreate(), InstallKeyError) << bytes.size();
        // The unchanged size shows that the bad file was not overwritten with a new key.
        EXPECT_EQ(QFileInfo(dir.file("Quorvin.key")).size(), bytes.size());
    }
}

TEST(InstallKey, UnwritablePlaceIsAnError) {
    qvtest::TempFolder dir;
    // A regular file stands where a folder is needed, so creation fails whatever rights the
    // account has.
    writeBytes(dir.file("afile"), "x");
    InstallKey key(dir.file("afile/Quorvin.key"));
    EXPECT_THROW(key.readOrCreate(), InstallKeyError);
}

TEST(SealedText, OpensOnlyWithItsKey) {
    const QByteArray key(32, 'k'), other(32, 'o');
    for (const QString& plain : {QString(""), QString("pa55=word;"), QString::fromUtf8("Grüße 東京")}) {
        const QString sealed = SealText(plain, key);
        EXPECT_TRUE(IsSealedText(sealed));
        // Every string contains the empty string, so the empty case has to be excluded.
        EXPECT_FALSE(sealed.contains(plain) && !plain.isEmpty());
        EXPECT_EQ(OpenSealedText(sealed, key), plain);
        EXPECT_FALSE(OpenSealedText(sealed, other).has_value());
    }
    // A fresh nonce each time: equal passwords do not give equal stored values.
    EXPECT_NE(SealText("same", key), SealText("same", key));
}

TEST(SealedText, DamagedValuesDoNotOpen) {
    const QByteArray key(32, 'k');
    QString sealed = SealText("secret", key);
    QString flipped = sealed;
    // A character inside the box (the last ones before "=" may carry only padding bits).
    const int at = 6 + 40;
    flipped[at] = flipped.at(at) == u'A' ? u'B' : u'A';
    // In order: one changed character, nothing after the prefix, invalid base64, only three
    // decoded bytes, no prefix, and a value cut to 14 characters after the prefix.
    const QString cases[] = {flipped,      "qvsb1:", "qvsb1:!!!notbase64",
                             "qvsb1:AAAA", "secret", sealed.left(20)};
    for (const QString& c : cases)
        EXPECT_FALSE(OpenSealedText(c, key).has_value()) << c.toStdString();
    // The sealed value is intact here; a key of the wrong length also gives no result.
    EXPECT_FALSE(OpenSealedText(sealed, QByteArray(16, 'k')).has_value());
}
