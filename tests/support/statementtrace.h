#pragma once

// The statements SQLite runs on one connection while the trace lives, read through SQLite's own
// trace interface (the same library the Qt driver loads).

#include "core/datastore/database.h"

#include <QSqlDriver>
#include <QStringList>
#include <sqlite3.h>

namespace qvtest {

class StatementTrace {
public:
    explicit StatementTrace(qv::TDatabase& db) : m_handle(handleOf(db)) {
        if (m_handle) sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementTrace::onStatement, this);
    }
    ~StatementTrace() {
        if (m_handle) sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
    }
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    bool attached() const { return m_handle != nullptr; }
    const QStringList& statements() const { return m_statements; }
    void clear() { m_statements.clear(); }

private:
    static sqlite3* handleOf(qv::TDatabase& db) {
        const QVariant v = db.sqlDatabase().driver()->handle();
        if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
        return *static_cast<sqlite3* const*>(v.constData());
    }
    static int onStatement(unsigned, void* self, void*, void* text) {
        const QString sql = QString::fromUtf8(static_cast<const char*>(text));
        // A trigger's statements are reported with a leading comment; only top-level ones count.
        if (!sql.startsWith(QLatin1String("--"))) static_cast<StatementTrace*>(self)->m_statements << sql;
        return 0;
    }

    sqlite3* m_handle = nullptr;
    QStringList m_statements;
};

} // namespace qvtest
