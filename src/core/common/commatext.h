#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Splits a comma text into items: commas and blanks (codes below 33) end an item, a part in
// double quotes keeps both ("" inside it is one quote). Two commas in a row give an empty item,
// and so does a comma at the very end; blanks around items are skipped. The empty text has no
// items. Items keep their case.
QStringList SplitCommaText(const QString& text);

} // namespace qv
