#pragma once

// The security file "quorvin.obj" in the data folder: one 13-byte record that holds the on/off
// switch of security for the school.
//
//   offset 0  1 byte   length of the version text (4)
//          1  4 bytes  version text "1.00", kept as read when the file is written again
//          5  1 byte   0 security off, any other value on
//          6  1 byte   length of the password text, 0-6
//          7  6 bytes  password text under the text cipher; bytes after the length undefined
//
// The password text is only carried through: login passwords live in the Security table.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qv {

class TConfig;
class TSecure;

inline constexpr int SecurityRecordSize = 13;
inline constexpr const char* SecurityFileName = "quorvin.obj";

// A file of fixed-size records, read and written one record at a time.
class TSDB {
public:
    // Opens (creating an empty file when there is none) and reads the first record into
    // `buffer` when the file holds one. Status becomes -1 when fewer than `size` bytes were read
    // or the file could not be opened ("An Error Occurred: could not access " + path is shown).
    void Open(QByteArray& buffer, const QString& path, bool readOnly, int size);
    // Writes the record at the current record's place: over the record Open read, or as the
    // first record of a new file. False (and the message shown) when it cannot be written.
    bool Write(const QByteArray& buffer);
    void Close();

    QString FileName;
    QFile Stream;
    qint64 RecordCount = 0;
    int RecordSize = 0;
    int Status = 0;
};

// DataPath + "quorvin.obj".
QString SecurityFilePath(const QString& dataPath);
// Moves the file from the program folder into the data folder when only the former has one,
// then creates a new file when the data folder still has none.
void EnsureSecurityFile(const QString& programFolder, const QString& dataPath);
// A new file: version "1.00", security off, no password text. A failure is shown as a warning.
void CreateSecurityFile(const QString& path);
// Reads the switch and the password text into the state; Enabled keeps its value when the file
// cannot be read whole. Returns whether a whole record was read.
bool LoadSecurity(TSecure& secure, const QString& path);
// Writes the switch and the password text, keeping the version text as read (a file too short
// to hold one gets the new-file values). A failure is shown as a warning; returns false then.
bool SaveSecurity(const TSecure& secure, const QString& path);

// ConfigHooks::LoadSecurity: makes config.Secure and, when the data folder exists, ensures and
// reads its security file. Returns whether security is on.
bool LoadConfigSecurity(TConfig& config);

} // namespace qv
