#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace qv::detail {

// Folder values carry a trailing native separator; "" stays "".
inline QString withSeparator(const QString& folder) {
    if (folder.isEmpty()) return folder;
    QString f = QDir::toNativeSeparators(folder);
    if (!f.endsWith(QDir::separator())) f += QDir::separator();
    return f;
}

// Moves a file over an existing one; a copy that cannot be removed afterwards stays in place.
inline bool moveReplacing(const QString& from, const QString& to) {
    QFile::remove(to);
    if (QFile::rename(from, to)) return true;
    if (!QFile::copy(from, to)) return false;
    QFile::remove(from);
    return true;
}

} // namespace qv::detail
