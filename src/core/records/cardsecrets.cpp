/*
 * Seals card values on their way into the table, and opens or masks them for display. Both
 * directions take the key from cardKey but treat trouble differently: opening never makes a key
 * and answers nullopt, while sealing makes one when needed and lets the error through to stop the
 * write.
 */
#include "core/records/cardsecrets.h"

#include "core/config/config.h"
#include "core/datastore/table.h"
#include "core/security/installkey.h"

namespace qv {

namespace {

const QStringList& sealedFields() {
    static const QStringList fields{QStringLiteral("CardNumber"), QStringLiteral("CardSecurityCode")};
    return fields;
}

// The key the mail password is sealed with: the key file in use, else the data folder's, made on
// first use.
InstallKey cardKey() {
    if (!hasConfig()) throw InstallKeyError(QStringLiteral("Card details cannot be sealed: no installation key."));
    const TConfig& c = config();
    const QString inUse = c.InstallKeyPath();
    if (!inUse.isEmpty()) return InstallKey(inUse);
    if (c.DataPath.isEmpty())
        throw InstallKeyError(QStringLiteral("Card details cannot be sealed: no data folder for the installation key."));
    return InstallKey(c.DataPath + QString::fromLatin1(InstallKey::FileName));
}

} // namespace

bool IsSealedCardField(const QString& field) {
    return sealedFields().contains(field, Qt::CaseInsensitive);
}

std::optional<QString> OpenCardValue(const QString& stored) {
    // Empty and clear values return before a key is looked for, so they can be read without one.
    if (stored.isEmpty() || !IsSealedText(stored)) return stored;
    try {
        if (hasConfig())
            if (const auto key = cardKey().read()) return OpenSealedText(stored, *key);
    } catch (const InstallKeyError&) {
    }
    return std::nullopt;
}

QString MaskedCardNumber(const QString& clear) {
    if (clear.isEmpty()) return {};
    // Up to eight characters are masked entirely; sixteen become twelve asterisks and the last
    // four.
    const int shown = clear.size() > 8 ? 4 : 0;
    return QString(clear.size() - shown, QLatin1Char('*')) + clear.right(shown);
}

QString MaskedCardCode(const QString& clear) {
    // The fixed length does not reveal how long the code is.
    return clear.isEmpty() ? QString() : QStringLiteral("***");
}

void SealCardFields(TTable& t) {
    for (const QString& field : sealedFields()) {
        const QString value = t.text(field);
        // Skipping sealed values avoids sealing twice and keeps those sealed with another key
        // unchanged.
        if (value.isEmpty() || IsSealedText(value)) continue;
        t.setValue(field, SealText(value, cardKey().readOrCreate()));
    }
}

} // namespace qv
