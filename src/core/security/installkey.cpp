#include "core/security/installkey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sodium.h>

namespace qv {
namespace {

const QLatin1StringView SealPrefix("qvsb1:");

void ensureSodium() {
    if (sodium_init() < 0) throw InstallKeyError(QStringLiteral("The encryption library could not start."));
}

} // namespace

InstallKey::InstallKey(QStringList readPaths, QString createPath, bool createShared)
    : m_readPaths(std::move(readPaths)), m_createPath(std::move(createPath)), m_createShared(createShared) {}

QString InstallKey::existingPath() const {
    for (const QString& p : m_readPaths)
        if (QFileInfo(p).isFile()) return p;
    return {};
}

std::optional<QByteArray> InstallKey::read() const {
    const QString path = existingPath();
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw InstallKeyError(
            QStringLiteral("Cannot read the key file %1 (%2)").arg(path, file.errorString()));
    const QByteArray key = file.read(Size + 1);
    if (key.size() != Size)
        throw InstallKeyError(
            QStringLiteral("The key file %1 is damaged: it must hold exactly %2 bytes.").arg(path).arg(Size));
    return key;
}

QByteArray InstallKey::readOrCreate() {
    if (auto key = read()) return *key;
    ensureSodium();
    const QFileInfo target(m_createPath);
    if (m_createPath.isEmpty() || !QDir().mkpath(target.absolutePath()))
        throw InstallKeyError(QStringLiteral("Cannot create the key file %1").arg(m_createPath));
    QByteArray key(Size, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.keyXXXXXX"));
    if (!temp.open() || temp.write(key) != key.size() || !temp.flush())
        throw InstallKeyError(
            QStringLiteral("Cannot create the key file %1 (%2)").arg(m_createPath, temp.errorString()));
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (m_createShared) perms |= QFile::ReadGroup | QFile::ReadOther;
    temp.setPermissions(perms);
    // Renaming never replaces an existing file: when another process made the key first, use its key.
    if (!temp.rename(m_createPath)) {
        if (auto theirs = read()) return *theirs;
        throw InstallKeyError(
            QStringLiteral("Cannot create the key file %1 (%2)").arg(m_createPath, temp.errorString()));
    }
    temp.setAutoRemove(false);
    return key;
}

bool IsSealedText(const QString& text) {
    return text.startsWith(SealPrefix);
}

QString SealText(const QString& plain, const QByteArray& key) {
    ensureSodium();
    if (key.size() != crypto_secretbox_KEYBYTES) throw InstallKeyError(QStringLiteral("Invalid key."));
    const QByteArray message = plain.toUtf8();
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(
        nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(message.constData()),
        quint64(message.size()), nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    return SealPrefix + QString::fromLatin1(out.toBase64());
}

std::optional<QString> OpenSealedText(const QString& sealed, const QByteArray& key) {
    if (!IsSealedText(sealed) || key.size() != crypto_secretbox_KEYBYTES) return std::nullopt;
    ensureSodium();
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(SealPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QByteArray& box = *decoded;
    const qsizetype header = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (box.size() < header) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray message(box.size() - header, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}

} // namespace qv
