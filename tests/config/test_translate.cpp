/*
 * Checks that texts and plural endings are expected to pass through an installed lookup only when
 * a configuration exists and its language is not English. Lookup and configuration are shared by
 * the whole process, so the tests that replace them put the earlier ones back for whatever runs
 * next.
 */
#include "core/config/translate.h"
#include "configscope.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {
// Installs a lookup for one test and restores the previous one.
struct LookupScope {
    // Installing hands back the lookup that was active, so the destructor can restore it even when
    // a test returns early.
    explicit LookupScope(TextLookup l) : previous(installTextLookup(std::move(l))) {}
    ~LookupScope() { installTextLookup(previous); }
    TextLookup previous;
};
} // namespace

TEST(TranslateText, EnglishUntilALanguageAndItsLookupExist) {
    const TextLookup french = [](const QString& t) {
        if (t == "Write error") return QString("Erreur d'écriture");
        if (t == "es" || t == "s") return QString("s");
        return QString(); // not translated
    };
    qvtest::ConfigScope c;
    EXPECT_EQ(TranslateText("Write error"), "Write error"); // no lookup yet
    LookupScope scope(french);
    EXPECT_EQ(TranslateText("Write error"), "Write error"); // Language is English
    c->Language = "French";
    EXPECT_EQ(TranslateText("Write error"), QString("Erreur d'écriture"));
    EXPECT_EQ(TranslateText("Missing folder"), "Missing folder"); // empty translation
    // The word ends in s, so its ending is the translation of "es", here "s", which gives three s
    // in a row.
    EXPECT_EQ(PluralTerm("Class"), "Classs");                     // the language's "es"
}

TEST(TranslateText, WithoutConfigurationTextStaysEnglish) {
    auto previous = installConfig(nullptr);
    LookupScope scope([](const QString&) { return QString("x"); });
    EXPECT_EQ(TranslateText("Stop"), "Stop");
    installConfig(previous);
}

TEST(PluralTerm, FollowsTheLastLetter) {
    // Only a small s takes "es": "CLASS" gets a plain s, and an empty word stays empty.
    const std::pair<QString, QString> cases[] = {
        {"Class", "Classes"}, {"Student", "Students"},
        {"CLASS", "CLASSs"},  {"", ""},
        {"s", "ses"},         {QString::fromUtf8("Schüler"), QString::fromUtf8("Schülers")},
    };
    for (const auto& [word, plural] : cases)
        EXPECT_EQ(PluralTerm(word), plural) << word.toStdString();
}
