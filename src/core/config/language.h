#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace qv {

// A language file that cannot be used; message() names the file and the reason.
class LanguageError : public std::runtime_error {
public:
    explicit LanguageError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The two sections of a language file ("Deutsch.lng"): "Translations" maps a control path
// ("Form1.btnFilter.Hint") to its text, "Messages" maps an English message to its translation.
// Keys compare without regard to case. A line break inside a message is written "\n" in the file.
class LanguageFile {
public:
    LanguageFile() = default;
    // Reads and checks the file: UTF-8 text, every line a comment, a "[section]", "key=value" or
    // blank, and at least one of the two sections. Throws LanguageError otherwise.
    static LanguageFile load(const QString& path);
    static LanguageFile parse(const QByteArray& bytes, const QString& name);

    QString path() const { return m_path; }
    bool hasMessages() const { return m_hasMessages; }
    // Empty when the key is missing or its value empty.
    QString translation(const QString& controlPath) const;
    QString message(const QString& text) const;
    int translationCount() const { return int(m_translations.size()); }
    int messageCount() const { return int(m_messages.size()); }

private:
    QString m_path;
    QHash<QString, QString> m_translations; // lower-cased key -> value
    QHash<QString, QString> m_messages;
    bool m_hasMessages = false;
};

// The items of a list property from a translation value: every piece before a separator is kept
// trimmed (also when empty); the rest after the last separator only when it is not blank.
QStringList SplitTranslatedItems(const QString& value, const QString& separator);

// The language file of a language name in the program folder (folder ends with a separator).
QString LanguageFilePath(const QString& programFolder, const QString& name);
// The languages whose files lie in the folder, in the order the file system lists them.
QStringList LanguageNames(const QString& programFolder);

// The translation component of one window. Translate walks Properties and hands each path with
// its value to the window's applier; the applier (in the ui) sets the control's property.
// An empty value means the file has no translation for that path.
class TLanguage {
public:
    QString LanguageFile;
    QStringList Properties;
    QString Separator() const { return m_separator; }
    // A blank separator becomes ",".
    void setSeparator(const QString& separator);

    std::function<void()> OnBeforeTranslation;
    std::function<void()> OnAfterTranslation;
    // Before a property is set: the property path, the old and the new value (changeable).
    std::function<void(TLanguage&, const QString& path, const QString& oldValue, QString& newValue)>
        OnTranslate;

    using Applier = std::function<void(const QString& path, const QString& value)>;
    // Reads LanguageFile (throws LanguageError when it cannot be used) and applies every line of
    // Properties in order.
    void Translate(const Applier& apply);
    // The message's translation in LanguageFile, or the text itself.
    QString LookupMessage(const QString& text);

private:
    const qv::LanguageFile& file();

    QString m_separator = QStringLiteral(";");
    QString m_loadedPath;
    qv::LanguageFile m_file;
};

} // namespace qv

namespace qv {
// The language file the configuration asks for: program folder + Language + ".lng"; empty when
// Language is "English", no configuration is installed or the file does not exist.
QString ConfiguredLanguageFile();
} // namespace qv
