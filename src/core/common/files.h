#pragma once

#include <QString>
#include <QStringList>

// File and folder helpers. Paths are full paths; every folder result ends with the native
// separator. Helpers that report a failure do it in their own message box and return false.
namespace qv {

// Appends `line` and a line break (UTF-8), creating the file when missing. On failure shows
// "Could not access <file>" captioned "Access Error" and returns false.
bool AppendLine(const QString& file, const QString& line);
// Writes `data` as the whole content of `file`: written aside and renamed over the target, so
// the file is either the old one or the complete new one. On failure *error gets the reason (no
// message box) and the result is false.
bool WriteFileAtomically(const QString& file, const QByteArray& data, QString* error = nullptr);
// Moves a file, replacing an existing target and copying across file systems when needed.
bool MoveFileReplace(const QString& source, const QString& target);
// Replaces `list` with the lines of the file (UTF-8; CR, LF or CR LF). On failure shows the error
// captioned "Exception", leaves `list` as it was and returns false.
bool LoadLines(QStringList& list, const QString& file);
// The system's temporary folder, with a trailing separator.
QString TempFolder();
// A full path "_TC" + hexadecimal number + ".tmp" in the temporary folder. With unique == 0 an
// unused number is picked and the empty file is created atomically (empty result when that
// fails); otherwise `unique` is the number and no file is created.
QString TempFileName(quint32 unique = 0);
// The file name without folder and extension; the extension (from the last ".") is removed at
// its first occurrence in the name. Both "/" and "\" count as folder separators.
QString FileBaseName(const QString& path);
// Deletes the files of `folder` matching the wildcard `mask` (case-insensitive, "*.*" matches
// every name); files that cannot be deleted are skipped. Returns how many were deleted; nothing
// happens for an empty folder name.
int DeleteMatchingFiles(const QString& folder, const QString& mask);
// Creates `targetFolder` (with missing parents) and copies every file matching `sourceMask`
// (folder + wildcard) into it, replacing same-named files. Stops at the first failed copy.
// True when all copies succeeded, also when none matched.
bool CopyMatchingFiles(const QString& sourceMask, const QString& targetFolder);
// The path without one trailing native separator (a root folder stays as it is).
QString RemoveTrailingBackslash(const QString& path);
// The path with a trailing native separator added when missing (empty stays empty).
QString IncludeTrailingSeparator(const QString& path);
// A folder name as typed, made absolute: "~" is the home folder, a relative name is taken from
// the working folder, "." and ".." are resolved; native separators and a trailing separator.
QString AbsoluteFolderPath(const QString& typed);

} // namespace qv
