/*
 * Keeps one secret key in a file and uses it to seal short texts. InstallKey looks for the key at
 * its main path and then at the old ones, moves an old key over when it can, and makes a new one
 * through CreateKeyFile when none is found. SealText and OpenSealedText take the key as an
 * argument, and the prefix on a sealed text is how IsSealedText tells it from plain text.
 */
#include "core/security/installkey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qv {
namespace {

const QLatin1StringView SealPrefix("qvsb1:");

void ensureSodium() {
    if (sodium_init() < 0) throw InstallKeyError(QStringLiteral("The encryption library could not start."));
}

} // namespace

InstallKey::InstallKey(QString path, QStringList oldPaths)
    : m_path(std::move(path)), m_oldPaths(std::move(oldPaths)) {}

QString InstallKey::existingPath() const {
    if (QFileInfo(m_path).isFile()) return m_path;
    for (const QString& p : m_oldPaths)
        if (QFileInfo(p).isFile()) return p;
    return {};
}

QByteArray InstallKey::readFile(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw InstallKeyError(
            QStringLiteral("Cannot read the key file %1 (%2)").arg(path, file.errorString()));
    // One byte more than allowed is asked for, so a file that is too long is noticed as well as
    // one that is too short.
    const QByteArray key = file.read(Size + 1);
    if (key.size() != Size)
        throw InstallKeyError(
            QStringLiteral("The key file %1 is damaged: it must hold exactly %2 bytes.").arg(path).arg(Size));
    return key;
}

std::optional<QByteArray> InstallKey::read() {
    const QString path = existingPath();
    if (path.isEmpty()) return std::nullopt;
    const QByteArray key = readFile(path);
    if (path != m_path && !m_path.isEmpty()) {
        // An old place: the key moves to the school. Where that cannot be written (a read-only
        // folder) the old file keeps serving.
        try {
            // CreateKeyFile returns false when a file is already there; the old file is then
            // removed only if both hold the same bytes. A failed move is swallowed because the key
            // is already in hand.
            if (CreateKeyFile(m_path, key) || readFile(m_path) == key) QFile::remove(path);
        } catch (const InstallKeyError&) {
        }
    }
    return key;
}

QByteArray InstallKey::readOrCreate() {
    if (auto key = read()) return *key;
    ensureSodium();
    if (m_path.isEmpty()) throw InstallKeyError(QStringLiteral("No place is set for the key file."));
    QByteArray key(Size, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    // When another workstation made the key first, use theirs.
    if (!CreateKeyFile(m_path, key)) return readFile(m_path);
    return key;
}

bool CreateKeyFile(const QString& path, const QByteArray& key) {
    const QFileInfo target(path);
    const auto failed = [&](const QString& why) {
        return InstallKeyError(QStringLiteral("Cannot create the key file %1 (%2)").arg(path, why));
    };
    if (path.isEmpty() || !QDir().mkpath(target.absolutePath())) throw failed(QStringLiteral("no folder"));
    if (target.exists()) return false;
    QByteArray suffix(8, Qt::Uninitialized);
    ensureSodium();
    randombytes_buf(suffix.data(), size_t(suffix.size()));
    // The key is written under a temporary name and then renamed, so no reader finds a
    // half-written key at the real path. The shared folder lets a plain rename do the move, and
    // the random suffix keeps two processes apart.
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                         QStringLiteral(".") + QString::fromLatin1(suffix.toHex());
#ifdef Q_OS_UNIX
    // The mode is given at creation: the file is never readable by others, not even for a moment,
    // whatever the umask.
    const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0) throw failed(QString::fromLocal8Bit(std::strerror(errno)));
    bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size();
    // The call stands before the && so that fsync and close run even after a failed write;
    // otherwise the descriptor would stay open.
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (!written) {
        QFile::remove(temp);
        throw failed(QStringLiteral("write failed"));
    }
#else
    {
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(key) != key.size() ||
            !file.flush())
            throw failed(file.errorString());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }
#endif
    // Renaming never replaces an existing file.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        // Another process created the file between the check above and the rename. That counts as
        // already present, and readOrCreate then reads that file.
        if (QFileInfo::exists(path)) return false;
        throw failed(QStringLiteral("rename failed"));
    }
    return true;
}

bool IsSealedText(const QString& text) {
    return text.startsWith(SealPrefix);
}

QString SealText(const QString& plain, const QByteArray& key) {
    ensureSodium();
    if (key.size() != crypto_secretbox_KEYBYTES) throw InstallKeyError(QStringLiteral("Invalid key."));
    const QByteArray message = plain.toUtf8();
    // The layout is nonce, authentication tag, then ciphertext as long as the message. Five bytes
    // of text make 24 + 16 + 5 = 45 bytes, which is 60 Base64 characters after the prefix.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // Each text needs a fresh nonce, since using one twice with the same key would break the
    // encryption. It is stored in front because opening needs it again.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(
        nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(message.constData()),
        quint64(message.size()), nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    return SealPrefix + QString::fromLatin1(out.toBase64());
}

std::optional<QString> OpenSealedText(const QString& sealed, const QByteArray& key) {
    // A key of the wrong length gives no value here, where SealText throws.
    if (!IsSealedText(sealed) || key.size() != crypto_secretbox_KEYBYTES) return std::nullopt;
    ensureSodium();
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(SealPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QByteArray& box = *decoded;
    const qsizetype header = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Exactly 40 bytes passes and stands for an empty text; anything shorter cannot hold nonce and
    // tag.
    if (box.size() < header) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray message(box.size() - header, Qt::Uninitialized);
    // The tag is checked as part of opening, so a wrong key or altered bytes give no value instead
    // of garbled text. The length passed covers tag and ciphertext but not the nonce.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}

} // namespace qv
