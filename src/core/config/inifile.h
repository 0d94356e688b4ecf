#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qv {

// A settings file could not be read or written; what() is the text shown to the user.
class IniError : public std::runtime_error {
public:
    explicit IniError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// An INI file read and written key by key, the way the settings files have always been kept:
// - section and key names compare without regard to case; values are trimmed text;
// - a missing file, section or key gives the caller's default;
// - integers accept decimal and "0x"/"$" hexadecimal; a Boolean is any non-zero integer;
// - every write goes straight to the file (atomically, through QSaveFile) and keeps every
//   other line, comment and blank line as it was;
// - files are UTF-8 (older files that are not valid UTF-8 are read as Latin-1).
// The file is read when the object is made and again before each write, so each write
// merges into what is on disk at that moment. Failures throw IniError.
class IniFile {
public:
    explicit IniFile(const QString& path);

    QString path() const { return m_path; }
    // Reads the file again (nothing when it does not exist).
    void reload();

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // Values may not hold line breaks (they would change the file's structure).
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Integer text as read by readInteger: decimal, "0x1F" or "$1F"; *ok tells whether it parsed.
    static int toInteger(const QString& text, bool* ok);

private:
    struct Range {
        int header = -1; // line of "[section]", -1 when absent
        int end = -1;    // first line after the section
    };
    Range findSection(const QString& section) const;
    int findKey(const Range& r, const QString& key) const;
    static bool splitLine(const QString& line, QString* key, QString* value);
    void load(bool forWrite);
    void save();

    QString m_path;
    QStringList m_lines;
    QString m_eol = QStringLiteral("\n");
    bool m_bom = false;
};

} // namespace qv
