/*
 * Reads .lng files into two tables, one from control paths and one from message texts to their
 * translations, and answers lookups from them. A file is taken whole or refused with a
 * LanguageError that gives the reason. TLanguage keeps the parsed file and loads again when its
 * path setting differs from the path loaded last; Translate passes each listed control path with
 * its translation to the caller's function, while LookupMessage falls back to the original text.
 * Keys are trimmed and lowercased both when parsed and when looked up, and the two must stay alike
 * or lookups miss.
 */
#include "core/config/language.h"

#include "core/config/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace qv {
namespace {

const QString Translations = QStringLiteral("translations");
const QString Messages = QStringLiteral("messages");
// Far above any real translation; a larger file is not a language file.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

QString escapeBreaks(QString text) {
    // CR LF goes first; otherwise its CR would stay behind in the text. Both kinds of break thus
    // lead to the same key.
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

// Used on values only. Keys keep the two characters "\n" as written in the file, and message()
// escapes its text to match them.
QString unescapeBreaks(QString text) {
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}

LanguageError refused(const QString& name, const QString& reason) {
    return LanguageError(TranslateText(QStringLiteral("The language file")) + u' ' + name + u' ' +
                         TranslateText(QStringLiteral("cannot be used:")) + u' ' + reason);
}

} // namespace

LanguageFile LanguageFile::load(const QString& path) {
    const QString name = QDir::toNativeSeparators(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw refused(name, TranslateText(QStringLiteral("it cannot be read.")) + u' ' + f.errorString());
    if (f.size() > MaxFileSize) throw refused(name, TranslateText(QStringLiteral("it is too large.")));
    LanguageFile file = parse(f.readAll(), name);
    // Set after parsing, because parse() builds a new object that knows only the display name.
    file.m_path = path;
    return file;
}

LanguageFile LanguageFile::parse(const QByteArray& bytes, const QString& name) {
    // Besides binary data this turns away UTF-16 files, where plain Latin letters carry a zero
    // byte.
    if (bytes.contains('\0')) throw refused(name, TranslateText(QStringLiteral("it is not a text file.")));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) throw refused(name, TranslateText(QStringLiteral("it is not UTF-8 text.")));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    LanguageFile file;
    bool sawSection = false;
    // Null outside the two known sections. It points into the local file object, so it must not
    // outlive this function.
    QHash<QString, QString>* target = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                throw refused(name, TranslateText(QStringLiteral("line")) + u' ' + QString::number(i + 1) +
                                        u' ' +
                                        TranslateText(QStringLiteral("opens a section without closing it.")));
            const QString section = line.mid(1, line.size() - 2).trimmed().toLower();
            target = section == Translations ? &file.m_translations
                     : section == Messages   ? &file.m_messages
                                             : nullptr;
            if (section == Translations || section == Messages) sawSection = true;
            if (section == Messages) file.m_hasMessages = true;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Catches both a missing "=" and an empty key. The test comes before the check of target,
        // so a malformed line in an unknown section also refuses the file.
        if (eq <= 0)
            throw refused(name, TranslateText(QStringLiteral("line")) + u' ' + QString::number(i + 1) + u' ' +
                                    TranslateText(QStringLiteral(
                                        "is neither a section, a comment nor a key with its value.")));
        if (!target) continue; // sections other than the two are not ours
        const QString key = line.left(eq).trimmed().toLower();
        // The first occurrence of a key counts, as in every settings file.
        if (!target->contains(key)) target->insert(key, unescapeBreaks(line.mid(eq + 1).trimmed()));
    }
    if (!sawSection)
        throw refused(
            name, TranslateText(QStringLiteral("it has neither a [Translations] nor a [Messages] section.")));
    return file;
}

QString LanguageFile::translation(const QString& controlPath) const {
    return m_translations.value(controlPath.trimmed().toLower());
}

QString LanguageFile::message(const QString& text) const {
    // Brings the text into the form of the stored keys: "Save\r\nNow " is looked up as
    // "save\nnow", with the break as two characters.
    const QString value = m_messages.value(escapeBreaks(text).trimmed().toLower());
    if (value.isEmpty()) return value;
    // Values are trimmed in the file; a text joined to others keeps its outer blanks.
    qsizetype lead = 0, trail = 0;
    // For " Room: " with the value "Salle:" one blank is counted on each side and the result is "
    // Salle: ". The second loop stops at the blanks already counted, so none is counted twice.
    while (lead < text.size() && text[lead].isSpace())
        ++lead;
    while (trail < text.size() - lead && text[text.size() - 1 - trail].isSpace())
        ++trail;
    return text.left(lead) + value + text.right(trail);
}

// Inner empty pieces are kept so that items hold their positions, and only an empty last piece is
// dropped: "A,,B," gives "A", "", "B".
QStringList SplitTranslatedItems(const QString& value, const QString& separator) {
    QStringList items;
    if (separator.isEmpty()) return {value.trimmed()};
    const QStringList pieces = value.split(separator);
    for (int i = 0; i + 1 < pieces.size(); ++i)
        items << pieces[i].trimmed();
    const QString rest = pieces.last().trimmed();
    if (!rest.isEmpty()) items << rest;
    return items;
}

// No separator is added, so programFolder must end with one.
QString LanguageFilePath(const QString& programFolder, const QString& name) {
    return programFolder + name + QStringLiteral(".lng");
}

QStringList LanguageNames(const QString& programFolder) {
    const QDir folder(programFolder);
    QStringList names;
    // Only the last suffix is removed, so "a.b.lng" gives "a.b", a name LanguageFilePath turns
    // back into the same file. The order of the names is not defined.
    for (const QString& file :
         folder.entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden, QDir::Unsorted))
        names << QFileInfo(file).completeBaseName();
    return names;
}

// A blank separator becomes a comma; any other is kept with its blanks, so ", " stays two
// characters.
void TLanguage::setSeparator(const QString& separator) {
    m_separator = separator.trimmed().isEmpty() ? QStringLiteral(",") : separator;
}

const LanguageFile& TLanguage::file() {
    if (m_loadedPath != LanguageFile) {
        // Inside this class LanguageFile is the path setting, so the type needs the qv:: prefix.
        // If load throws, m_loadedPath keeps its old value and the next call tries again.
        m_file = LanguageFile.isEmpty() ? qv::LanguageFile() : qv::LanguageFile::load(LanguageFile);
        m_loadedPath = LanguageFile;
    }
    return m_file;
}

void TLanguage::Translate(const Applier& apply) {
    // Fetched before the first callback, so a file that cannot be used throws before
    // OnBeforeTranslation has run.
    const qv::LanguageFile& f = file();
    if (OnBeforeTranslation) OnBeforeTranslation();
    for (const QString& line : std::as_const(Properties)) {
        const QString path = line.trimmed();
        if (path.isEmpty()) continue;
        // A path without a translation is passed on too, with an empty string; apply has to cope
        // with that.
        apply(path, f.translation(path));
    }
    if (OnAfterTranslation) OnAfterTranslation();
}

QString TLanguage::LookupMessage(const QString& text) {
    try {
        const QString translated = file().message(text);
        return translated.isEmpty() ? text : translated;
    } catch (const LanguageError&) {
        return text;
    }
}

} // namespace qv

#include "core/config/config.h"

namespace qv {
// An empty result means no language file is used: no configuration yet, English or no language
// set, or a file that does not exist.
QString ConfiguredLanguageFile() {
    if (!hasConfig()) return {};
    const TConfig& c = config();
    if (c.Language.isEmpty() || c.Language == QLatin1String("English")) return {};
    const QString path = LanguageFilePath(c.ProgramFolder, c.Language);
    return QFileInfo::exists(path) ? path : QString();
}
} // namespace qv
