#pragma once

// Which engine the tests' blank data folders use. With QUORVIN_TEST_ENGINE=postgresql (and
// QUORVIN_PG_STATE naming the folder scripts/pgtest.sh started a server for), every blank data
// folder a test makes names a fresh database on that server, copied from a blank template;
// otherwise folders hold their own SQLite file as always.
//
//   int main(...) { ...; qvtest::UseTestEngine(); const int rc = RUN_ALL_TESTS(); qvtest::DropTestDatabases(); }
//   QV_FILE_ENGINE_ONLY();   // first line of a test about the database file itself

#include "core/datastore/database.h"
#include "core/datastore/dbserver.h"

#include <gtest/gtest.h>

namespace qvtest {

// True when the tests run against the database server.
bool ServerEngine();
// Installs the blank-folder hook when the server engine is asked for (fails loudly when its
// server cannot be reached).
// The engine may also be named by the arguments --quorvin-test-engine=postgresql and
// --quorvin-pg-state=DIR (how ctest runs the pg.* tests); nothing is installed while tests are
// only listed.
void UseTestEngine(int argc, char** argv);
// The server the tests use, connecting as its administrator, for a database of that name.
qv::ServerSettings TestServer(const QString& database = QStringLiteral("postgres"));
// A fresh blank database on the test server (copied from the template); its name.
QString NewTestDatabase();
// A fresh empty database on the test server (no tables); its name.
QString NewEmptyTestDatabase();
// Drops the databases this process made.
void DropTestDatabases();

// Makes the database refuse rows of a table with `message` (a test's stand-in for a full disk):
// `timing` "BEFORE INSERT" or "BEFORE DELETE", `when` a condition on NEW./OLD. columns.
void RefuseRows(qv::TDatabase& db, const QString& name, const QString& timing, const QString& table,
                const QString& when, const QString& message);
void DropRefusal(qv::TDatabase& db, const QString& name, const QString& table);

} // namespace qvtest

#define QV_FILE_ENGINE_ONLY()                                                                     \
    do {                                                                                          \
        if (qvtest::ServerEngine()) GTEST_SKIP() << "about the embedded engine's database file"; \
    } while (0)
