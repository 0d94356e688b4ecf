#pragma once

// Amounts of money held exactly, as whole cents. The table stores them as REAL (the storage
// convention for money); every stored value is the nearest double to a whole number of cents,
// so reading it back rounds to the same cents, and sums are taken over cents, never over doubles.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace qv {

// A typed amount: digits with at most one decimal separator ("." or ",") followed by one or two
// digits, an optional leading "-"; blanks around it are ignored. nullopt for anything else (text,
// three decimals, thousands separators, more than 13 integer digits).
std::optional<qint64> ParseMoney(const QString& text);
// "1234.50", "-0.05": the amount with two decimals and "." whatever the regional settings.
QString FormatMoney(qint64 cents);
// The stored REAL form of an amount and back.
double StoredMoney(qint64 cents);
qint64 CentsOfStored(double stored);

} // namespace qv
