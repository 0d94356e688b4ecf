#pragma once

// The card number and security code of an AccountsReceivable row are kept sealed at rest with
// the installation key, in the same sealed form as the mail password (core/security/installkey.h).
// The table component seals whatever clear value is posted through it, so no window or import
// seals by itself; a clear value an older data folder still holds is read as it is and sealed the
// next time its row is saved.

#include <QString>
#include <optional>

namespace qv {

class TTable;

// The fields held sealed.
bool IsSealedCardField(const QString& field);
// The clear value of a stored card field: opened when sealed, as stored when an older version
// kept it clear, "" for none. nullopt when it is sealed with a key this installation lacks.
std::optional<QString> OpenCardValue(const QString& stored);
// What the windows show instead of a card value: the card number's last four digits after
// asterisks, the other fields asterisks only; "" for an empty value.
QString MaskedCardNumber(const QString& clear);
QString MaskedCardCode(const QString& clear);
// Seals the clear card fields of the row being written (the table's before-write rule). Throws
// InstallKeyError when no key can be read or made: nothing is stored in the clear instead.
void SealCardFields(TTable& accountsReceivable);

} // namespace qv
