#pragma once

// Zip archives through libzip, in the few shapes backups need: a new archive from named files,
// the entry list of an existing one, and one entry copied out to a file.
//
//   qv::ZipWriter zip(tempPath);                     // nothing is written before commit()
//   zip.addFile("Quorvin.db", snapshotPath);
//   if (!zip.commit(&error)) ...
//
//   qv::ZipReader in(archive);
//   if (!in.isOpen()) ... in.error() ...
//   for (const auto& e : in.entries()) ...
//   in.extract(index, target, &error);              // checks the size and the CRC

#include <QList>
#include <QString>

struct zip;

namespace qv {

class ZipWriter {
public:
    // Creates `path` (it must not exist yet) when commit() succeeds.
    explicit ZipWriter(const QString& path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Queues a file under an entry name; read when the archive is committed.
    bool addFile(const QString& entryName, const QString& file, QString* error);
    // Writes the archive. False (and no file left behind) on failure.
    bool commit(QString* error);
    // The libzip error code of the last failure (0 when none).
    int errorCode() const { return m_code; }

private:
    zip* m_zip = nullptr;
    QString m_path;
    int m_code = 0;
};

class ZipReader {
public:
    struct Entry {
        qint64 index = 0;
        QString name;
        qint64 size = 0;
    };

    // Opens the archive read-only with the consistency check; see isOpen()/error().
    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    QString error() const { return m_error; }
    int errorCode() const { return m_code; }
    const QList<Entry>& entries() const { return m_entries; }

    // Copies an entry's data to `target` (created or replaced). Fails on a CRC mismatch or when
    // the data is longer or shorter than the entry says.
    bool extract(const Entry& entry, const QString& target, QString* error);

private:
    zip* m_zip = nullptr;
    QString m_error;
    int m_code = 0;
    QList<Entry> m_entries;
};

// True when an entry name is a plain relative path: not empty, not absolute, no drive letter,
// no ".." step, no control characters.
bool IsSafeEntryName(const QString& name);

} // namespace qv
