/*
 * Holds an INI file as a list of its lines and scans that list on every call, so there is no
 * separate index to keep in step. Reads answer from the lines loaded last. A write or delete
 * copies the list, loads the file afresh, changes the lines concerned and saves them all; if any
 * step throws, the copy is put back and the object answers as it did before the call. The
 * byte-order mark and the line-ending style are noted at load and used again at save.
 */
#include "core/config/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace qv {
namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString writeFailure(const QString& path, const QString& reason) {
    QString text = QStringLiteral("Unable to write to %1").arg(path);
    if (!reason.isEmpty()) text += QStringLiteral(" (%1)").arg(reason);
    return text;
}

// A section header "[name]" gives name; anything else gives a null string.
QString headerName(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[')) return {};
    // The name ends at the first "]" and anything after it is ignored, so "[Options] x" gives
    // "Options". This is why writeString refuses a section name that contains "]".
    const qsizetype close = t.indexOf(u']');
    if (close < 0) return {};
    return t.mid(1, close - 1).trimmed();
}

} // namespace

// A file that does not exist gives an empty object, but one that exists and cannot be opened makes
// the constructor throw IniError.
IniFile::IniFile(const QString& path) : m_path(path) {
    load(false);
}

void IniFile::reload() {
    load(false);
}

// forWrite changes only the wording of the error. The state is reset first, so nothing from an
// earlier load lingers when the file has since gone.
void IniFile::load(bool forWrite) {
    m_lines.clear();
    m_bom = false;
    m_eol = QStringLiteral("\n");
    const QFileInfo info(m_path);
    if (!info.exists()) return;
    QFile file(m_path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        const QString reason = info.isDir() ? QStringLiteral("it is a folder") : file.errorString();
        if (forWrite) throw IniError(writeFailure(m_path, reason));
        throw IniError(QStringLiteral("Unable to read %1 (%2)").arg(m_path, reason));
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        bytes.remove(0, 3);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // save() writes UTF-8 whatever was read, so after the first write a Latin-1 byte E9 stands in
    // the file as C3 A9.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    // The first line break sets the style for the whole file; one with mixed endings becomes
    // uniform at the next save. The test lf > 0 keeps at(lf - 1) inside the text when the file
    // begins with a line break.
    const qsizetype lf = text.indexOf(u'\n');
    if (lf > 0 && text.at(lf - 1) == u'\r') m_eol = QStringLiteral("\r\n");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    m_lines = text.split(u'\n');
    // A final line break leaves one empty piece that is not a line of its own.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty()) m_lines.removeLast();
}

void IniFile::save() {
    const QFileInfo info(m_path);
    if (info.exists() && (info.isDir() || !info.isWritable()))
        throw IniError(writeFailure(m_path, info.isDir() ? QStringLiteral("it is a folder")
                                                         : QStringLiteral("the file is read-only")));
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) throw IniError(writeFailure(m_path, file.errorString()));
    QByteArray bytes;
    if (m_bom) bytes += "\xEF\xBB\xBF";
    // The last line gets a line ending too, so a file that lacked one gains it.
    for (const QString& line : std::as_const(m_lines))
        bytes += (line + m_eol).toUtf8();
    // The old file stays in place until commit() succeeds. When this throws instead, QSaveFile
    // discards what was written.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw IniError(writeFailure(m_path, file.errorString()));
}

// Splits at the first "=", so "a=b=c" gives key "a" and value "b=c". Blank lines, ";" comments,
// headers and lines without "=" return false and leave the outputs untouched; either pointer may
// be null.
bool IniFile::splitLine(const QString& line, QString* key, QString* value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'[')) return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0) return false;
    if (key) *key = t.left(eq).trimmed();
    if (value) *value = t.mid(eq + 1).trimmed();
    return true;
}

// The range runs from the header to the next header of any name, or to the end of the list. For
// the lines "[A]", "x=1", "[B]", section A gives header 0 and end 2. When a section name occurs
// twice, only the first one is seen.
IniFile::Range IniFile::findSection(const QString& section) const {
    Range r;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString name = headerName(m_lines.at(i));
        if (name.isNull()) continue;
        if (r.header >= 0) {
            r.end = i;
            return r;
        }
        if (sameName(name, section)) r.header = i;
    }
    if (r.header >= 0) r.end = int(m_lines.size());
    return r;
}

// Accepts the range of an absent section and returns -1, so callers can pass findSection's result
// straight in. The first of several equal keys wins.
int IniFile::findKey(const Range& r, const QString& key) const {
    if (r.header < 0) return -1;
    QString k;
    for (int i = r.header + 1; i < r.end; ++i)
        if (splitLine(m_lines.at(i), &k, nullptr) && sameName(k, key)) return i;
    return -1;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section).header >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return findKey(findSection(section), key) >= 0;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const QString& line : m_lines) {
        const QString name = headerName(line);
        if (!name.isNull()) out << name;
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    const Range r = findSection(section);
    if (r.header < 0) return out;
    QString k;
    for (int i = r.header + 1; i < r.end; ++i)
        if (splitLine(m_lines.at(i), &k, nullptr)) out << k;
    return out;
}

// The default stands in for a missing key only; a key with nothing after "=" gives an empty
// string.
QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const int line = findKey(findSection(section), key);
    if (line < 0) return defaultValue;
    QString value;
    splitLine(m_lines.at(line), nullptr, &value);
    return value;
}

// The prefix decides the base: "$1F" and "0x1F" give 31, and "$80000008" gives -2147483640. A sign
// after a hexadecimal prefix is refused, and text that does not parse gives 0 with *ok false.
int IniFile::toInteger(const QString& text, bool* ok) {
    QString t = text.trimmed();
    int base = 10;
    if (t.startsWith(u'$')) {
        t = t.mid(1);
        base = 16;
    } else if (t.size() > 2 && t.at(0) == u'0' && (t.at(1) == u'x' || t.at(1) == u'X')) {
        t = t.mid(2);
        base = 16;
    }
    bool parsed = false;
    int value = 0;
    if (base == 10) {
        value = t.toInt(&parsed);
    } else if (!t.startsWith(u'-') && !t.startsWith(u'+')) {
        // Hexadecimal text is a 32-bit pattern: "$80000008" is a negative integer.
        const uint bits = t.toUInt(&parsed, 16);
        value = int(bits);
    }
    if (ok) *ok = parsed;
    return parsed ? value : 0;
}

// A missing key reads as empty text, which does not parse, so it takes the default just as "abc"
// or the too large "3000000000" does.
int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    bool ok = false;
    const int value = toInteger(readString(section, key), &ok);
    return ok ? value : defaultValue;
}

// Words are not understood: "true" does not parse as an integer and gives the default.
bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    if (value.contains(u'\n') || value.contains(u'\r'))
        throw IniError(writeFailure(m_path, QStringLiteral("the value of %1 holds a line break").arg(key)));
    // Refuses names that could not be read back: "=" would cut the key short, a leading ";" would
    // make the line a comment, and a leading "[" a header.
    const QString k = key.trimmed();
    if (k.isEmpty() || k.contains(u'=') || k.startsWith(u';') || k.startsWith(u'[') || section.contains(u']'))
        throw IniError(writeFailure(m_path, QStringLiteral("\"%1\" is not a valid key").arg(key)));
    const QStringList before = m_lines;
    try {
        load(true);
        const QString entry = key + u'=' + value;
        const Range r = findSection(section);
        if (r.header < 0) {
            // A blank line parts the new section from what stands before it, unless one is already
            // there.
            if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) m_lines << QString();
            m_lines << u'[' + section + u']' << entry;
        } else if (const int line = findKey(r, key); line >= 0) {
            m_lines[line] = entry;
        } else {
            // New keys go after the section's last entry, ahead of blank lines that part sections.
            int at = r.end;
            // With "[A]", "x=1", "", "[B]" the range of A ends at 3; stepping back over the blank
            // line puts the new key at 2, right after "x=1".
            while (at - 1 > r.header && m_lines.at(at - 1).trimmed().isEmpty())
                --at;
            m_lines.insert(at, entry);
        }
        save();
    } catch (...) {
        m_lines = before;
        throw;
    }
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    const QStringList before = m_lines;
    try {
        load(true);
        const int line = findKey(findSection(section), key);
        // Nothing to delete means no write, so the file on disk is not touched.
        if (line < 0) return;
        m_lines.removeAt(line);
        save();
    } catch (...) {
        m_lines = before;
        throw;
    }
}

void IniFile::eraseSection(const QString& section) {
    const QStringList before = m_lines;
    try {
        load(true);
        const Range r = findSection(section);
        if (r.header < 0) return;
        // Takes the header and everything up to the next header, including comments and blank
        // lines.
        m_lines.remove(r.header, r.end - r.header);
        save();
    } catch (...) {
        m_lines = before;
        throw;
    }
}

} // namespace qv
