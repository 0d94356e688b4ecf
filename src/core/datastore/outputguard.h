#pragma once

// Outputs (exports, reports, backups) must never land on the files that make up the school.
//
//   const QString why = qv::RefuseOutputTarget(outFile, dataFolder);
//   if (!why.isEmpty()) { report(why); return false; }   // nothing written
//
// The target is resolved the way the write would resolve it: relative to the working folder,
// through ".." and symbolic links (also one that points at a file not made yet), and hard links
// count as the file they share.

#include <QString>
#include <QStringList>

namespace qv {

// The names guarded in a data folder, compared without regard to case: the database and its
// journal, WAL and shared-memory files, the settings file, the installation key, the security
// file and the site list.
QStringList ProtectedDataFileNames();

// The data-folder file that writing `target` would overwrite (its full path); empty when none.
QString ProtectedDataFileFor(const QString& target, const QString& dataFolder);

// A one-line refusal naming the file, or empty when the target is safe to write.
QString RefuseOutputTarget(const QString& target, const QString& dataFolder);

} // namespace qv
