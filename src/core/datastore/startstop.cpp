// The LastIn / LastOut stamps of the Users table, and the backup timer's period.
#include "core/datastore/datamodule.h"

#include "core/common/clock.h"
#include "core/common/shell.h"
#include "core/datastore/engineerror.h"
#include "core/session/opendatabase.h"

namespace qv {
namespace {

void stamp(TTable& users, bool in) {
    const QString login = WindowsUserName().left(30);
    users.setIndexName(QString());
    for (int attempt = 0;; ++attempt) {
        const bool found = users.findKey({login});
        if (found)
            users.edit();
        else
            users.append();
        users.setValue(QStringLiteral("LoginID"), login);
        if (in) {
            users.setValue(QStringLiteral("LastIn"), Clock::now());
            users.clear(QStringLiteral("LastOut"));
        } else {
            users.setValue(QStringLiteral("LastOut"), Clock::now());
        }
        try {
            users.post();
            break;
        } catch (const EngineError& e) {
            // Left pending, the row would be posted again by the next move of the shared cursor.
            users.cancel();
            // Another workstation of the same login added its row between the look and the
            // insert: read again and stamp that row.
            if (found || attempt > 0 || e.code() != EngineCode::KeyViolation) throw;
            users.refresh();
        } catch (...) {
            users.cancel();
            throw;
        }
    }
    users.flushBuffers();
}

} // namespace

void TDM::SetBackupInterval(int minutes) {
    if (minutes <= 0) {
        // A zero interval would fire continuously; it means "never".
        AutoBackupTimer.stop();
        AutoBackupTimer.setInterval(0);
        return;
    }
    AutoBackupTimer.start(minutes * 60000);
}

void TDM::StampLastIn() {
    // A database opened for reading only keeps no stamps.
    if (DB.readOnly()) return;
    OpenTable(tblUsers);
    if (!tblUsers.active()) return;
    stamp(tblUsers, true);
    m_stampedOut = false;
}

void TDM::StampLastOut() {
    if (!DB.connected() || DB.readOnly()) return;
    if (!OpenTable(tblUsers) && tblUsers.active()) tblUsers.refresh();
    if (!tblUsers.active()) return;
    stamp(tblUsers, false);
    m_stampedOut = true;
}

} // namespace qv
