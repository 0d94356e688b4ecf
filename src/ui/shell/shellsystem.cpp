/*
 * Housekeeping helpers that release free heap memory and clear out temporary files.
 */
#include "shellsystem.h"

#include <QDir>
#include <QFile>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qv {

void trimWorkingSet() {
#if defined(__GLIBC__)
    // malloc_trim is a glibc extension; elsewhere the function does nothing.
    malloc_trim(0);
#endif
}

void deleteTemporaryHtmlFiles() {
    QDir temp(QDir::tempPath());
    const QStringList files = temp.entryList({QStringLiteral("_TC*.html")}, QDir::Files | QDir::Hidden);
    // A file that cannot be removed is skipped silently.
    for (const QString& name : files)
        QFile::remove(temp.filePath(name));
}

} // namespace qv
