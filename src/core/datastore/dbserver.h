#pragma once

// Which engine holds a data folder's data. The folder's settings file ("Quorvin.Ini", shared by
// the school's workstations) may name a database server in its [Database] section:
//
//   [Database]
//   Engine=PostgreSQL
//   Host=db.school.lan
//   Port=5432
//   Database=quorvin
//   User=office
//   PasswordFile=/etc/quorvin/pgpass     ; optional; libpq's password file format
//
// No password is ever kept there: libpq reads it from PasswordFile, else from the file PGPASSFILE
// names, else from ~/.pgpass. Without the section (or with Engine=SQLite) the data is the folder's
// own "Quorvin.db".
//
//   qv::ServerSettings s;
//   QString why;
//   if (!qv::ReadServerSettings(folder, &s, &why)) ... // the section is there but unusable
//   if (s.isServer()) ... s.host, s.port, s.database, s.user

#include <QString>
#include <functional>

namespace qv {

class TDatabase;

struct ServerSettings {
    static constexpr int defaultPort = 5432;
    bool server = false; // false: the folder's own database file
    QString host;
    int port = defaultPort;
    QString database;
    QString user;
    QString passwordFile; // absolute; "" for libpq's own choice

    bool isServer() const { return server; }
    // "DB on HOST:PORT" for messages; the file's engine says "SQLite".
    QString describe() const;
    // postgresql://USER@HOST:PORT/DB
    QString url() const;
};

// The settings file of a data folder, its name matched without regard to case.
QString DataSettingsFileIn(const QString& folder);
// Reads the [Database] section of the folder's settings; false with the reason when it names an
// engine that is not known or leaves out what a server needs.
bool ReadServerSettings(const QString& folder, ServerSettings* settings, QString* error);
// postgresql://USER@HOST[:PORT]/DB (also "postgres://"); false with the reason otherwise. A URL
// that carries a password is refused: passwords belong in libpq's password file.
bool ParseServerUrl(const QString& url, ServerSettings* settings, QString* error);

// Opens a database on a server, whatever the folder's settings say (moving a school; tests).
// Throws EngineError.
void ConnectServer(TDatabase& db, const ServerSettings& server);
// Opens the folder's own database file whatever its settings name (moving a school back).
void ConnectFolderFile(TDatabase& db, bool create);
// The server a connection is open to (isServer() false for a file or memory); no password file.
ServerSettings ServerOf(const TDatabase& db);
// The database of a connection for messages: its file, or its name and server.
QString DatabaseLocation(const TDatabase& db);

// Called by CreateBlankDataFolder once the folder exists, before its database is made (tests put
// a server's database there); none by default.
using BlankFolderHook = std::function<void(const QString& folder)>;
BlankFolderHook& BlankDataFolderHook();

} // namespace qv
