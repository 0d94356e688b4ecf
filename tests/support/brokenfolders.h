#pragma once

// Data folders in the states that real trouble leaves them in: a write interrupted half-way, a
// database another workstation holds locked, a folder that cannot be written.

#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace qvtest {

// Makes `target` what a writer that stopped in the middle of a transaction leaves: a database
// file with part of the uncommitted rows written into it, and the journal that undoes them.
// `source` is a data folder; its committed rooms are "KEEP1" and "KEEP2" afterwards.
inline void MakeInterruptedWrite(const QString& source, const QString& target) {
    qv::TDatabase db;
    db.setDirectory(source);
    db.connect();
    db.exec("INSERT INTO Rooms (RoomID, Description) VALUES ('KEEP1', 'kept'), ('KEEP2', 'kept')");
    // A tiny page cache makes the engine write changed pages before the commit.
    db.exec("PRAGMA cache_size=2");
    db.startTransaction();
    for (int i = 0; i < 3000; ++i)
        db.exec("INSERT INTO Rooms (RoomID, Description) VALUES (?, ?)",
                {QStringLiteral("LOST%1").arg(i), QStringLiteral("half-written row")});
    QDir().mkpath(target);
    const QString file = db.fileName();
    ASSERT_TRUE(QFile::exists(file + "-journal"));
    ASSERT_TRUE(QFile::copy(file, QDir(target).filePath("Quorvin.db")));
    ASSERT_TRUE(QFile::copy(file + "-journal", QDir(target).filePath("Quorvin.db-journal")));
    db.rollback();
}

// Holds a lock on a folder's database from a connection of its own until released: a reserved
// (write) lock lets others read, an exclusive one keeps even readers out.
class LockHolder {
public:
    LockHolder(const QString& folder, bool exclusive) {
        m_db.setDirectory(folder);
        m_db.connect();
        m_db.exec(exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"));
        if (exclusive) m_db.exec("UPDATE Rooms SET Description = Description");
        m_held = true;
    }
    ~LockHolder() { release(); }
    void release() {
        if (!m_held) return;
        m_held = false;
        m_db.exec("ROLLBACK");
    }
    bool held() const { return m_held; }

private:
    qv::TDatabase m_db;
    bool m_held = false;
};

// A view of a folder that cannot be written: a read-only bind mount when the tests run as root
// (root writes through permissions), else the folder's write permission taken away. ok() is
// false where neither can be had; the test then skips.
class ReadOnlyView {
public:
    explicit ReadOnlyView(const QString& folder) : m_source(QDir(folder).absolutePath()) {
#ifdef Q_OS_UNIX
        if (::geteuid() == 0) {
            m_mount = m_dir.path() + "/ro";
            QDir().mkpath(m_mount);
            if (run({"mount", "--bind", m_source, m_mount}) &&
                run({"mount", "-o", "remount,bind,ro", m_mount})) {
                m_path = m_mount;
            } else {
                run({"umount", m_mount});
                m_mount.clear();
            }
        } else {
            QFile::setPermissions(m_source, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
            m_chmodded = true;
            m_path = m_source;
        }
#endif
    }
    ~ReadOnlyView() {
        if (!m_mount.isEmpty()) run({"umount", m_mount});
        if (m_chmodded)
            QFile::setPermissions(m_source, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup);
    }
    bool ok() const {
        return !m_path.isEmpty() && !QFileInfo(m_path).isWritable();
    }
    QString path() const {
        return m_path + QDir::separator();
    }

private:
    static bool run(const QStringList& command) {
        QProcess p;
        p.start(command.first(), command.mid(1));
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QTemporaryDir m_dir;
    QString m_source;
    QString m_mount;
    QString m_path;
    bool m_chmodded = false;
};

} // namespace qvtest
