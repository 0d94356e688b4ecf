/*
 * Works out which database engine a data folder uses, from its settings file or from a server
 * address. Both readers reset the caller's ServerSettings, fill it field by field and check each
 * value before accepting it. They report the first problem as text and return false. A folder
 * without settings is no error: it falls through to the SQLite default.
 */
#include "core/datastore/dbserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace qv {
namespace {

const QString kIniName = QStringLiteral("Quorvin.Ini");

// Key=value pairs of one section, keys in lower case.
QHash<QString, QString> readSection(const QString& file, const QString& section) {
    // A file that cannot be opened gives an empty result, the same as a file without the section.
    // If the section appears twice, its keys are merged.
    QHash<QString, QString> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return out;
    bool in = false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
        // A ';' starts a comment only at the beginning of a line; further on it is part of the
        // value.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            in = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first '=' divides the line, so "Key=a=b" gives the value "a=b". A line that
        // starts with '=' has no key and is skipped.
        if (in && eq > 0) {
            const QString key = line.left(eq).trimmed().toLower();
            // The first of several equal keys wins.
            if (!out.contains(key)) out.insert(key, line.mid(eq + 1).trimmed());
        }
    }
    return out;
}

// The colon is allowed so that an IPv6 address such as ::1 passes.
bool validHost(const QString& host) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._:\\-]+$"));
    return re.match(host).hasMatch();
}

bool validName(const QString& name) {
    // Names reach libpq's connection string; these characters would change its meaning.
    return !name.isEmpty() && !name.contains(QRegularExpression(QStringLiteral("[\\s'\"\\\\;=]")));
}

} // namespace

QString ServerSettings::describe() const {
    if (!server) return QStringLiteral("SQLite");
    return QStringLiteral("PostgreSQL database %1 on %2:%3").arg(database, host).arg(port);
}

QString ServerSettings::url() const {
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

QString DataSettingsFileIn(const QString& folder) {
    QDir dir(folder);
    const QString standard = dir.filePath(kIniName);
    // An empty folder is answered here, before a listing that would search the working directory.
    if (folder.isEmpty() || QFileInfo::exists(standard)) return standard;
    // Needed on file systems that tell case apart, where "quorvin.ini" would not be found under
    // the standard name.
    for (const QString& f : dir.entryList({kIniName}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
        if (f.compare(kIniName, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return standard;
}

// On false, s may be partly filled (server can already be true beside a bad host), so callers must
// test the result before using it. error is written only on failure and may be null.
bool ReadServerSettings(const QString& folder, ServerSettings* s, QString* error) {
    *s = ServerSettings();
    if (folder.trimmed().isEmpty()) return true;
    const QHash<QString, QString> v = readSection(DataSettingsFileIn(folder), QStringLiteral("Database"));
    const QString engine = v.value(QStringLiteral("engine"));
    if (engine.isEmpty() || engine.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) return true;
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (engine.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("the engine \"%1\" is not known (SQLite or PostgreSQL)").arg(engine));
    s->server = true;
    s->host = v.value(QStringLiteral("host"));
    s->database = v.value(QStringLiteral("database"));
    s->user = v.value(QStringLiteral("user"));
    if (s->host.isEmpty() || !validHost(s->host)) return fail(QStringLiteral("no valid Host is given for the server"));
    if (!validName(s->database)) return fail(QStringLiteral("no valid Database is given for the server"));
    if (!validName(s->user)) return fail(QStringLiteral("no valid User is given for the server"));
    const QString port = v.value(QStringLiteral("port"));
    // Without a Port line the default 5432 stays. "54a" fails the conversion and "70000" fails the
    // range test.
    if (!port.isEmpty()) {
        bool ok = false;
        s->port = port.toInt(&ok);
        if (!ok || s->port < 1 || s->port > 65535) return fail(QStringLiteral("the Port %1 is not valid").arg(port));
    }
    const QString pass = v.value(QStringLiteral("passwordfile"));
    if (!pass.isEmpty()) {
        // A relative path is taken from the data folder: "pgpass" in /srv/school becomes
        // /srv/school/pgpass. The test for ';' sees the joined path, so a folder name holding one
        // is refused too.
        s->passwordFile = QDir(folder).absoluteFilePath(pass);
        if (s->passwordFile.contains(QLatin1Char(';')))
            return fail(QStringLiteral("the PasswordFile may not hold ';'"));
    }
    return true;
}

bool ParseServerUrl(const QString& text, ServerSettings* s, QString* error) {
    *s = ServerSettings();
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Strict mode rejects a malformed address instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres")))
        return fail(QStringLiteral("\"%1\" is not a postgresql://USER@HOST[:PORT]/DB address").arg(text));
    if (!url.password().isEmpty() ||
        (text.contains(QLatin1Char('@')) && text.section(QLatin1Char('@'), 0, 0).count(QLatin1Char(':')) > 1))
        return fail(QStringLiteral("the address may not carry a password; put it in the libpq password file "
                                   "(PGPASSFILE or ~/.pgpass)"));
    if (url.hasQuery() || url.hasFragment())
        return fail(QStringLiteral("the address may not carry options (\"?\" or \"#\")"));
    s->server = true;
    s->user = url.userName();
    s->host = url.host();
    s->port = url.port(ServerSettings::defaultPort);
    // The path "/quorvin" becomes "quorvin". A missing path gives an empty name, and "/a/b" gives
    // "a/b"; both are refused below.
    s->database = url.path().mid(1);
    if (!validName(s->user)) return fail(QStringLiteral("the address names no valid user"));
    if (s->host.isEmpty() || !validHost(s->host)) return fail(QStringLiteral("the address names no valid host"));
    if (!validName(s->database) || s->database.contains(QLatin1Char('/')))
        return fail(QStringLiteral("the address names no valid database"));
    // An absent port has already become 5432, so this refuses an explicit ":0".
    if (s->port < 1 || s->port > 65535) return fail(QStringLiteral("the address names no valid port"));
    return true;
}

} // namespace qv
