/*
 * Keeps the security switch of a data folder in a one-record binary file and carries it between
 * that file and TSecure. LoadConfigSecurity makes the state, lets EnsureSecurityFile move or
 * create the file, then has LoadSecurity read it. SaveSecurity goes the other way and reads the
 * present record first, so that the version bytes survive. Record access goes through TSDB, where
 * Open must come before Write, because Write finds its place from the position Open left.
 */
#include "core/security/securityfile.h"

#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/pathtext_p.h"
#include "core/security/secure.h"
#include "core/security/textcipher.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace qv {
namespace {

// Offsets into the record. The password text starts at 7 and takes 6 bytes, which ends exactly at
// the record size of 13.
constexpr int VersionLength = 0, Version = 1, EnabledByte = 5, PasswordLength = 6, PasswordText = 7;
constexpr int MaxPassword = 6;

// The zero fill already means security off and a password length of 0, so only the version has to
// be set.
QByteArray newRecord() {
    QByteArray r(SecurityRecordSize, '\0');
    r[VersionLength] = 4;
    r.replace(Version, 4, "1.00");
    return r;
}

} // namespace

void TSDB::Open(QByteArray& buffer, const QString& path, bool readOnly, int size) {
    FileName = path;
    RecordSize = size;
    RecordCount = 0;
    Status = 0;
    if (Stream.isOpen()) Stream.close();
    Stream.setFileName(path);
    // Asked before opening, because a ReadWrite open creates a missing file and the answer would
    // then be yes in either case.
    const bool existed = QFileInfo::exists(path);
    const QIODevice::OpenMode mode =
        readOnly && existed ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    if (!Stream.open(mode)) {
        Status = -1;
        MsgBox(QStringLiteral("An Error Occurred: could not access ") + path, MsgIcon::None);
        return;
    }
    if (!existed) {
        Status = -1; // nothing to read in a file just made
        return;
    }
    // An incomplete record at the end is not counted: 30 bytes at size 13 give 2 records.
    RecordCount = size > 0 ? Stream.size() / size : 0;
    const QByteArray read = Stream.read(size);
    if (read.size() < size) {
        Status = -1;
        return;
    }
    buffer = read;
}

bool TSDB::Write(const QByteArray& buffer) {
    // Open leaves the position behind the record it read, so stepping back one size finds that
    // record: 13 - 13 = 0. In a new or too short file the position is below 13 and the write
    // starts at 0. A second Write overwrites the same record again.
    const qint64 at = Stream.pos() >= RecordSize ? Stream.pos() - RecordSize : 0;
    const QByteArray record = buffer.left(RecordSize).leftJustified(RecordSize, '\0');
    if (!Stream.isOpen() || !Stream.isWritable() || !Stream.seek(at) || Stream.write(record) != RecordSize ||
        !Stream.flush()) {
        MsgBox(QStringLiteral("An Error Occurred: could not write to file: ") + FileName, MsgIcon::None);
        return false;
    }
    RecordCount = std::max<qint64>(RecordCount, at / RecordSize + 1);
    return true;
}

void TSDB::Close() {
    Stream.close();
}

QString SecurityFilePath(const QString& dataPath) {
    // The folder must end with its separator, since none is added here.
    return dataPath + QLatin1String(SecurityFileName);
}

void EnsureSecurityFile(const QString& programFolder, const QString& dataPath) {
    const QString target = SecurityFilePath(dataPath);
    const QString old = SecurityFilePath(programFolder);
    // Absolute paths are compared because both folders may be the same one written differently. A
    // file already in the data folder wins, and the old one then stays where it is.
    if (!programFolder.isEmpty() && QFileInfo(old).absoluteFilePath() != QFileInfo(target).absoluteFilePath() &&
        QFileInfo::exists(old) && !QFileInfo::exists(target))
        detail::moveReplacing(old, target);
    if (!QFileInfo::exists(target)) CreateSecurityFile(target);
}

void CreateSecurityFile(const QString& path) {
    try {
        QByteArray record = newRecord();
        TSDB file;
        file.Open(record, path, false, SecurityRecordSize);
        if (file.Stream.isOpen()) {
            // Open fills the buffer from a file that already holds a record, so the new-file
            // values are made again to reset it.
            record = newRecord();
            file.Write(record);
        }
        file.Close();
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

bool LoadSecurity(TSecure& secure, const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    QByteArray record;
    TSDB file;
    file.Open(record, path, true, SecurityRecordSize);
    file.Close();
    if (file.Status != 0) return false;
    secure.Enabled = record[EnabledByte] != 0;
    // Read as unsigned because char may be signed: a length byte of 200 is limited to 6, where -56
    // would become 0.
    const int length = std::clamp(int(quint8(record[PasswordLength])), 0, MaxPassword);
    secure.StoredPassword =
        DecryptText(QString::fromLatin1(record.mid(PasswordText, length)), SecurityFileCipherKey);
    return true;
}

bool SaveSecurity(const TSecure& secure, const QString& path) {
    try {
        QByteArray record = newRecord();
        TSDB file;
        file.Open(record, path, false, SecurityRecordSize);
        if (!file.Stream.isOpen()) return false;
        // A record read short keeps the new-file values (Open leaves the buffer alone then).
        record[EnabledByte] = secure.Enabled ? 1 : 0;
        const QByteArray password =
            EncryptText(secure.StoredPassword.left(MaxPassword), SecurityFileCipherKey).toLatin1();
        record[PasswordLength] = char(password.size());
        // Padding to all 6 bytes keeps the record length and clears what a longer earlier text
        // left behind.
        record.replace(PasswordText, MaxPassword, password.leftJustified(MaxPassword, '\0'));
        const bool written = file.Write(record);
        file.Close();
        return written;
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MsgIcon::Warning);
        return false;
    }
}

bool LoadConfigSecurity(TConfig& config) {
    // A state that exists is kept, so its LoginID survives a reload of the configuration.
    if (!config.Secure) config.Secure = std::make_shared<TSecure>();
    if (config.DataPath.isEmpty() || !QFileInfo(config.DataPath).isDir()) return config.Secure->Enabled;
    EnsureSecurityFile(config.ProgramFolder, config.DataPath);
    LoadSecurity(*config.Secure, SecurityFilePath(config.DataPath));
    return config.Secure->Enabled;
}

} // namespace qv
