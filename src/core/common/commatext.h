#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Splits a comma text into items: commas and blanks (codes below 33) end an item, a part in
// double quotes keeps both ("" inside it is one quote). Two commas in a row give an empty item,
// and so does a comma at the very end; blanks around items are skipped. The empty text has no
// items. Items keep their case.
QStringList SplitCommaText(const QString& text);

// Splits a list at its commas only: a comma inside double quotes does not split; each field is
// trimmed of blanks, and a field then enclosed in double quotes loses them ("" inside is one
// quote). The empty text has no fields.
QStringList SplitCommaFields(const QString& text);

} // namespace qv
