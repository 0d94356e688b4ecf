/*
 * Sends English texts through one replaceable lookup shared by the whole program and falls back to
 * English when it yields nothing.
 */
#include "core/config/translate.h"

#include "core/config/config.h"

namespace qv {
namespace {
TextLookup& currentLookup() {
    static TextLookup lookup;
    return lookup;
}
} // namespace

TextLookup installTextLookup(TextLookup lookup) {
    TextLookup old = std::move(currentLookup());
    currentLookup() = std::move(lookup);
    return old;
}

QString TranslateText(const QString& text) {
    const TextLookup& lookup = currentLookup();
    if (!lookup || !hasConfig() || config().Language == QLatin1String("English")) return text;
    const QString translated = lookup(text);
    return translated.isEmpty() ? text : translated;
}

QString TranslatePhrase(const QString& englishPhrase, const QString& composed) {
    // A translation equal to the English phrase counts as none, so the composed caption is used.
    const QString whole = TranslateText(englishPhrase);
    return whole != englishPhrase ? whole : composed;
}

QString PluralTerm(const QString& word) {
    if (word.isEmpty()) return {};
    // "Class" gives "Classes" and "Room" gives "Rooms" when the endings are untranslated.
    return word + TranslateText(word.endsWith(u's') ? QStringLiteral("es") : QStringLiteral("s"));
}

} // namespace qv
