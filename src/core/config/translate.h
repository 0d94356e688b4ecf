#pragma once

#include <QString>
#include <functional>

namespace qv {

// A message lookup: the translation of an English text, or an empty text when it has none.
using TextLookup = std::function<QString(const QString& text)>;

// Installs the lookup of the current language (the translation component does this once the
// main window exists); returns the previous one. An empty lookup means English only.
TextLookup installTextLookup(TextLookup lookup);

// The translation of a message into the configured Language. The text itself while no lookup
// is installed, when no configuration is installed, when Language is "English", or when the
// translation is empty.
QString TranslateText(const QString& text);

// A caption composed of words and terms: the translation of the whole English phrase when the
// language has one (word order and plurals differ between languages), else `composed`.
QString TranslatePhrase(const QString& englishPhrase, const QString& composed);

// The plural of a renamable term: empty for an empty word; the word + TranslateText("es")
// when it ends in a lower-case "s", else the word + TranslateText("s").
QString PluralTerm(const QString& word);

} // namespace qv
