/*
 * Moves a school from its folder's database file to a PostgreSQL server, back again, or from one
 * server to another. RunMigrateCommand checks the arguments and the folder; run() then copies the
 * data, has switchFolder() rewrite the settings and setAside() rename the old file. The order
 * matters: the settings change only after CopySchool has returned and the old file is touched
 * last, so a failed copy leaves the folder on its old database. Exceptions from the copy end in
 * RunMigrateCommand as exit code 1.
 */
#include "core/session/migratecommand.h"

#include "core/common/files.h"
#include "core/config/inifile.h"
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/dbserver.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/migrate.h"
#include "core/session/commandargs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace qv {

const char* const MigrateUsage =
    "migrate --data-folder DIR --to postgresql://USER@HOST[:PORT]/DB|sqlite [--password-file FILE]";

namespace {

const char* const kCommand = "migrate";
const QString kSection = QStringLiteral("Database");

// The folder's settings name the new database; its old file (if any) is set aside under a name
// no workstation opens.
void switchFolder(const QString& folder, const ServerSettings& to) {
    IniFile ini(DataSettingsFileIn(folder));
    if (to.isServer()) {
        ini.writeString(kSection, QStringLiteral("Engine"), QStringLiteral("PostgreSQL"));
        ini.writeString(kSection, QStringLiteral("Host"), to.host);
        ini.writeInteger(kSection, QStringLiteral("Port"), to.port);
        ini.writeString(kSection, QStringLiteral("Database"), to.database);
        ini.writeString(kSection, QStringLiteral("User"), to.user);
        // The settings may still hold a password file from an earlier server, so without a new one
        // the key has to be deleted, not just left unwritten.
        if (to.passwordFile.isEmpty())
            ini.deleteKey(kSection, QStringLiteral("PasswordFile"));
        else
            ini.writeString(kSection, QStringLiteral("PasswordFile"), to.passwordFile);
    } else {
        ini.writeString(kSection, QStringLiteral("Engine"), QStringLiteral("SQLite"));
        // Removes what a former server entry left, so that no server details stay beside the
        // SQLite engine.
        for (const char* key : {"Host", "Port", "Database", "User", "PasswordFile"})
            ini.deleteKey(kSection, QString::fromLatin1(key));
    }
}

// Looks for a free name so that an earlier copy is kept: if "Quorvin.db.moved" exists,
// "Quorvin.db.moved2" is tried, then "Quorvin.db.moved3". Returns the new name, or an empty string
// when the rename fails.
QString setAside(const QString& file) {
    QString aside = file + QStringLiteral(".moved");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = file + QStringLiteral(".moved%1").arg(n);
    return QFile::rename(file, aside) ? aside : QString();
}

int run(const QString& folder, const ServerSettings& to, QTextStream& out, QTextStream& err) {
    TDatabase source(QStringLiteral("Quorvin"));
    source.setDirectory(folder);
    source.connect();
    if (source.readOnly())
        return CommandFailure(err, kCommand, QStringLiteral("%1 cannot be written").arg(DatabaseLocation(source)), 1);
    // Only a move from file to file is refused, as source and target would be the same folder's
    // file. The other three combinations go on.
    const bool fromServer = ServerOf(source).isServer();
    if (!to.isServer() && !fromServer)
        return CommandFailure(err, kCommand,
                              QStringLiteral("%1 keeps its school in its own database file already")
                                  .arg(QDir::toNativeSeparators(folder)),
                              1);
    TDatabase target(QStringLiteral("Target"));
    target.setDirectory(folder);
    if (to.isServer())
        ConnectServer(target, to);
    else
        ConnectFolderFile(target, true);
    const CopyReport r = CopySchool(source, target);
    // Both texts are taken while the databases are still connected, because they are needed after
    // the disconnects. An empty oldFile marks a school that came from a server, where there is no
    // file to set aside.
    const QString oldFile = fromServer ? QString() : source.fileName();
    const QString where = DatabaseLocation(target);
    // Both connections are closed before the rename further down, since Windows commonly refuses
    // to rename a file that is open.
    source.disconnect();
    target.disconnect();
    // Handled here and not by the caller because the copy is already complete, and the message has
    // to say where it is.
    try {
        switchFolder(folder, to);
    } catch (const IniError& e) {
        return CommandFailure(err, kCommand,
                              QStringLiteral("the school was copied to %1, but the folder's settings could not be "
                                             "changed (%2); the folder still uses its old database")
                                  .arg(where, e.message()),
                              1);
    }
    // r.rows holds one count per table, so its size gives the number of tables and its sum the
    // number of rows.
    qint64 rows = 0;
    for (qint64 n : r.rows)
        rows += n;
    out << QStringLiteral("moved %1 tables (%2 rows) to %3; %4 now uses it\n")
               .arg(r.rows.size())
               .arg(rows)
               .arg(where, QDir::toNativeSeparators(folder));
    if (!r.leftBehind.isEmpty())
        out << QStringLiteral("not moved (tables this program does not know): %1\n")
                   .arg(r.leftBehind.join(QStringLiteral(", ")));
    if (!oldFile.isEmpty()) {
        const QString aside = setAside(oldFile);
        // A failed rename is only reported and the exit code stays 0: the settings already name
        // the new database, so the move itself is done.
        if (aside.isEmpty())
            out << QStringLiteral("the old database %1 is still in the folder; it is no longer used\n")
                       .arg(QDir::toNativeSeparators(oldFile));
        else
            out << QStringLiteral("the old database is kept as %1\n").arg(QDir::toNativeSeparators(aside));
    }
    out.flush();
    return 0;
}

} // namespace

int RunMigrateCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const ParsedArgs p = ParseCommandArgs(args, {"--data-folder", "--to", "--password-file"}, {});
    if (!p.error.isEmpty()) return CommandFailure(err, kCommand, p.error, 2);
    if (!p.values.contains("--data-folder")) return CommandFailure(err, kCommand, "--data-folder is required", 2);
    if (!p.values.contains("--to")) return CommandFailure(err, kCommand, "--to is required", 2);
    ServerSettings to;
    const QString target = p.values["--to"];
    // For "sqlite", `to` stays as constructed, and run() relies on isServer() being false for it.
    if (target.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) != 0) {
        QString why;
        if (!ParseServerUrl(target, &to, &why)) return CommandFailure(err, kCommand, why, 2);
        if (p.values.contains("--password-file")) {
            // The path is stored in the folder's settings, where a relative one would depend on
            // the working directory of whichever program reads it later.
            to.passwordFile = QFileInfo(p.values["--password-file"]).absoluteFilePath();
            if (!QFileInfo(to.passwordFile).isFile())
                return CommandFailure(err, kCommand,
                                      QStringLiteral("the password file %1 does not exist")
                                          .arg(QDir::toNativeSeparators(to.passwordFile)),
                                      2);
            if (to.passwordFile.contains(QLatin1Char(';')))
                return CommandFailure(err, kCommand, "the password file's name may not hold ';'", 2);
        }
    } else if (p.values.contains("--password-file")) {
        return CommandFailure(err, kCommand, "--password-file goes with a postgresql:// target only", 2);
    }
    const QString folder = AbsoluteFolderPath(p.values["--data-folder"]);
    const DataFolderCheck inspected = InspectDataFolder(folder);
    // A folder that is not ready gives 1, not 2: the arguments were well formed, but the folder
    // cannot be used.
    if (!inspected.ready()) return CommandFailure(err, kCommand, inspected.describe(folder), 1);
    try {
        return run(folder, to, out, err);
    } catch (const CopyError& e) {
        return CommandFailure(err, kCommand, e.message(), 1);
    } catch (const EngineError& e) {
        return CommandFailure(err, kCommand, e.message(), 1);
    } catch (const std::exception& e) {
        return CommandFailure(err, kCommand, QString::fromUtf8(e.what()), 1);
    }
}

} // namespace qv
