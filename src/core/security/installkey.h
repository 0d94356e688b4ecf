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

// The installation's secret: 32 random bytes in "Quorvin.key" kept with the school in its data
// folder, so every workstation that opens the folder opens what another sealed. The file is made
// readable by its owner and group only. Backups leave it out, so an archive alone reveals nothing.
class InstallKey {
public:
    static constexpr int Size = 32;
    static constexpr const char* FileName = "Quorvin.key";

    // path: where the key lives and is made. oldPaths: where earlier versions kept it; the first
    // one found is read once and moved to path.
    explicit InstallKey(QString path, QStringList oldPaths = {});

    // The key file in use: path when it exists, else the first old one; empty when none.
    QString existingPath() const;
    // The key, or nullopt when no key file exists. Throws InstallKeyError for a damaged file.
    std::optional<QByteArray> read();
    // The key, made once when no file exists. Throws InstallKeyError.
    QByteArray readOrCreate();

private:
    QByteArray readFile(const QString& path) const;

    QString m_path;
    QStringList m_oldPaths;
};

// Writes a new key file that nobody outside the owner's group can ever read: made with mode 0640
// (less when the umask says so) under a temporary name and renamed into place. Returns false when
// `path` exists already (made by someone else meanwhile). Throws InstallKeyError.
bool CreateKeyFile(const QString& path, const QByteArray& key);

// Sealed text: "qvsb1:" + Base64(nonce + crypto_secretbox of the UTF-8 text).
bool IsSealedText(const QString& text);
QString SealText(const QString& plain, const QByteArray& key);
// The plain text, or nullopt when the text is not sealed or not sealed with this key.
std::optional<QString> OpenSealedText(const QString& sealed, const QByteArray& key);

} // namespace qv
