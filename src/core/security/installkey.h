#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace qv {

// The installation key could not be read or made; what() is the text shown to the user.
class InstallKeyError : public std::runtime_error {
public:
    explicit InstallKeyError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The installation's secret: 32 random bytes in a key file kept outside the data folder. Every
// workstation of one installation carries a copy of the same file, so what one seals the others
// can open, while a copy of the data folder alone reveals nothing.
class InstallKey {
public:
    static constexpr int Size = 32;
    static constexpr const char* FileName = "Quorvin.key";

    // readPaths: key files tried in order; createPath: where a missing key is made.
    // createShared: the made file is readable by every local account (program folder) rather
    // than by its owner only (personal folder).
    InstallKey(QStringList readPaths, QString createPath, bool createShared);

    // The first existing key file, or empty.
    QString existingPath() const;
    // The key, or nullopt when no key file exists. Throws InstallKeyError for a damaged file.
    std::optional<QByteArray> read() const;
    // The key, made once when no file exists. Throws InstallKeyError.
    QByteArray readOrCreate();

private:
    QStringList m_readPaths;
    QString m_createPath;
    bool m_createShared;
};

// Sealed text: "qvsb1:" + Base64(nonce + crypto_secretbox of the UTF-8 text).
bool IsSealedText(const QString& text);
QString SealText(const QString& plain, const QByteArray& key);
// The plain text, or nullopt when the text is not sealed or not sealed with this key.
std::optional<QString> OpenSealedText(const QString& sealed, const QByteArray& key);

} // namespace qv
