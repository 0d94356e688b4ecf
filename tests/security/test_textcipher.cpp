/*
 * Checks the text cipher in both directions: fixed pairs of plain and cipher text, round trips
 * over a range of keys, and the two program keys against each other. Expected cipher text is built
 * from raw UTF-16 units, because several of them are control characters.
 */
#include "core/security/textcipher.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {
QString fromUnits(std::initializer_list<char16_t> units) {
    QString s;
    // Appending unit by unit keeps a zero unit, like the third one of the Password1 vector, which
    // would end a C string.
    for (char16_t u : units)
        s += QChar(u);
    return s;
}
} // namespace

// Fixed vectors pin the key schedule and constants: values written by one build must be read by the next.
TEST(TextCipher, KnownVectors) {
    struct Case {
        QString plain;
        int key;
        QString cipher;
    };
    const Case cases[] = {
        {"secret", MailCipherKey, fromUnits({0x19, 0xec, 0x6b, 0xb7, 0x1f, 0xcb})},
        {"Password1", SecurityFileCipherKey,
         fromUnits({0x2a, 0xe7, 0x00, 0x3d, 0x96, 0xe7, 0xac, 0xaa, 0xdc})},
        {QString::fromUtf8("äöü€"), MailCipherKey, fromUnits({0x8e, 0x17, 0x25, 0x2035})},
        {"A", 0, "A"}, // a running value below 256 leaves the character as it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncryptText(c.plain, c.key), c.cipher) << c.plain.toStdString();
        EXPECT_EQ(DecryptText(c.cipher, c.key), c.plain) << c.plain.toStdString();
    }
}

TEST(TextCipher, RoundTripsAndKeepsLength) {
    const QString texts[] = {"", "x", "hunter2", "with spaces and = signs", QString::fromUtf8("Grüße, 東京")};
    // Zero, a negative key and one above 65535 are included, so the round trip has to hold outside
    // the 16-bit range as well.
    for (int key : {0, 1, MailCipherKey, SecurityFileCipherKey, 65535, 70000, -5}) {
        for (const QString& t : texts) {
            const QString e = EncryptText(t, key);
            EXPECT_EQ(e.size(), t.size());
            EXPECT_EQ(DecryptText(e, key), t) << key << " " << t.toStdString();
        }
    }
    EXPECT_EQ(EncryptText("", MailCipherKey), "");
}

TEST(TextCipher, ProgramKeysChangeEveryCharacterAndDifferFromEachOther) {
    const QString t = "Password";
    const QString mail = EncryptText(t, MailCipherKey);
    const QString security = EncryptText(t, SecurityFileCipherKey);
    for (int i = 0; i < t.size(); ++i)
        EXPECT_NE(mail.at(i), t.at(i)) << i;
    EXPECT_NE(mail, security);
    // Decrypting with the wrong key must not bring the plain text back.
    EXPECT_NE(DecryptText(mail, SecurityFileCipherKey), t);
}
