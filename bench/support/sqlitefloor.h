#pragma once

// The floor of a query: SQLite's own C interface stepping the same statement on its own
// read-only connection, prepared once and reset between runs, reading every column of every row.
// Nothing the program adds (the driver's records, QVariant values, field descriptions) is in
// it, so a figure measured against it is never below 1 for the work the query does.
//
//   SqliteFloor floor(DatabaseFileIn(folder));
//   const double s = SecondsPerCall([&] { floor.run(sql, {student}); });

#include <QHash>
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

namespace qvbench {

class SqliteFloor {
public:
    explicit SqliteFloor(const QString& databaseFile);
    ~SqliteFloor();
    SqliteFloor(const SqliteFloor&) = delete;
    SqliteFloor& operator=(const SqliteFloor&) = delete;

    // Steps the statement with these text values bound to its parameters; the number of rows.
    int run(const QString& sql, const QStringList& binds = {});

    // Opening the file and reading its table list, the least any open of a data folder does.
    static void bareOpen(const QString& databaseFile);

private:
    sqlite3* m_db = nullptr;
    QHash<QString, sqlite3_stmt*> m_statements;
};

} // namespace qvbench
