/*
 * Writes and reads zip archives through libzip, turning its status codes into an error text and a
 * stored code. The writer opens its archive on the first addFile() and only queues sources;
 * commit() makes libzip read them and create the file. The reader lists the entries once, in its
 * constructor, and extract() uses the stored index, never the entry name, to find the data. In
 * both classes a null m_zip means there is no open archive, and the destructors discard one still
 * open.
 */
#include "core/datastore/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>
#include <zip.h>

namespace qv {
namespace {

// The text belongs to the zip_error_t, so it is copied into a QString before zip_error_fini()
// releases it.
QString zipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// The error belongs to an archive or an open entry, so call this before that owner is discarded or
// closed.
QString zipErrorText(zip_error_t* e) {
    return QString::fromUtf8(zip_error_strerror(e));
}

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

} // namespace

bool IsSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    if (name.size() >= 2 && name[1] == QLatin1Char(':')) return false; // "C:..."
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    // Backslashes count as separators, so "a\..\b" splits into "a", "..", "b" and is refused. Only
    // a whole ".." step is refused: "notes..txt" passes.
    const QStringList steps =
        QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString& step : steps)
        if (step == QLatin1String("..")) return false;
    return true;
}

ZipWriter::ZipWriter(const QString& path) : m_path(path) {}

ZipWriter::~ZipWriter() {
    if (m_zip) zip_discard(m_zip);
}

bool ZipWriter::addFile(const QString& entryName, const QString& file, QString* error) {
    if (!m_zip) {
        int code = 0;
        // ZIP_EXCL makes opening fail when the path already exists. m_zip then stays null, so
        // commit() stops early and does not remove that existing file.
        m_zip = zip_open(nativePath(m_path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
        if (!m_zip) {
            m_code = code;
            if (error) *error = zipErrorText(code);
            return false;
        }
    }
    // Offset 0 and length -1 take the whole file. It is read during commit(), so it must stay in
    // place until then.
    zip_source_t* source = zip_source_file(m_zip, nativePath(file).constData(), 0, -1);
    if (!source) {
        m_code = zip_error_code_zip(zip_get_error(m_zip));
        if (error) *error = zipErrorText(zip_get_error(m_zip));
        return false;
    }
    // On success the archive owns the source; on failure it is still ours to free. A second file
    // under the same entry name replaces the first.
    if (zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) <
        0) {
        zip_source_free(source);
        m_code = zip_error_code_zip(zip_get_error(m_zip));
        if (error) *error = zipErrorText(zip_get_error(m_zip));
        return false;
    }
    return true;
}

bool ZipWriter::commit(QString* error) {
    if (!m_zip) {
        m_code = ZIP_ER_INVAL;
        if (error) *error = zipErrorText(ZIP_ER_INVAL);
        return false;
    }
    // A failed zip_close() leaves the archive open, so it still has to be discarded, after its
    // error has been read.
    if (zip_close(m_zip) != 0) {
        m_code = zip_error_code_zip(zip_get_error(m_zip));
        if (error) *error = zipErrorText(zip_get_error(m_zip));
        zip_discard(m_zip);
        m_zip = nullptr;
        QFile::remove(m_path);
        return false;
    }
    m_zip = nullptr;
    return true;
}

ZipReader::ZipReader(const QString& path) {
    int code = 0;
    m_zip = zip_open(nativePath(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        m_code = code;
        m_error = zipErrorText(code);
        return;
    }
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // One unreadable entry rejects the whole archive: the list is emptied and m_zip becomes
        // null, so no caller sees a partial list.
        if (zip_stat_index(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME)) {
            m_code = zip_error_code_zip(zip_get_error(m_zip));
            m_error = zipErrorText(zip_get_error(m_zip));
            zip_discard(m_zip);
            m_zip = nullptr;
            m_entries.clear();
            return;
        }
        Entry e;
        e.index = i;
        e.name = QString::fromUtf8(st.name);
        // -1 marks an unknown size, for which extract() skips both size checks.
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
        m_entries << e;
    }
}

ZipReader::~ZipReader() {
    if (m_zip) zip_discard(m_zip);
}

bool ZipReader::extract(const Entry& entry, const QString& target, QString* error) {
    const auto fail = [&](const QString& text) {
        if (error) *error = text;
        QFile::remove(target);
        return false;
    };
    if (!m_zip) return fail(m_error);
    zip_file_t* in = zip_fopen_index(m_zip, zip_uint64_t(entry.index), 0);
    if (!in) return fail(zipErrorText(zip_get_error(m_zip)));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        zip_fclose(in);
        return fail(out.errorString());
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            // The text is taken first because zip_fclose() frees the entry that holds the error.
            const QString text = zipErrorText(zip_file_get_error(in));
            zip_fclose(in);
            out.close();
            return fail(text);
        }
        if (n == 0) break;
        total += n;
        // The declared size bounds what is written, whatever the compressed data claims.
        if (entry.size >= 0 && total > entry.size) {
            zip_fclose(in);
            out.close();
            return fail(QStringLiteral("the entry holds more data than its header says"));
        }
        if (out.write(buffer.constData(), n) != n) {
            const QString text = out.errorString();
            zip_fclose(in);
            out.close();
            return fail(text);
        }
    }
    // Closing reports errors of the entry's data as well, so the copy is not accepted before this
    // succeeds.
    const int closed = zip_fclose(in);
    if (closed != 0) {
        out.close();
        return fail(zipErrorText(closed));
    }
    if (entry.size >= 0 && total != entry.size) {
        out.close();
        return fail(QStringLiteral("the entry is shorter than its header says"));
    }
    // flush() hands Qt's buffer to the system and fsync() then pushes it to disk; the reverse
    // order would miss buffered data.
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        out.close();
        return fail(out.errorString());
    }
    out.close();
    return true;
}

} // namespace qv
