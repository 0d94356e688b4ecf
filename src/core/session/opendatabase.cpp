/*
 * Connects the data module to the configured folder and then runs a fixed sequence of follow-up
 * steps, each of them guarded so that an exception becomes a message box and the next step still
 * runs. The follow-up work comes from the shared hooks object, which other code fills in
 * beforehand. Order matters: a connection must exist first, a writable database is checked for
 * damage before the upgrade writes to it, and the upgrade precedes the steps that use the tables.
 * Closing stamps the log-out before it releases tables.
 */
#include "core/session/opendatabase.h"

#include "core/common/busycursor.h"
#include "core/common/clock.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"

#include <QDir>
#include <exception>

namespace qv {

namespace {

// Engine errors carry a number that plain exceptions lack, so it is appended: message "locked"
// with code 5 reads "locked (engine error 5)". Other exceptions are read as UTF-8.
QString textOf(const std::exception& e) {
    if (const auto* engine = dynamic_cast<const EngineError*>(&e))
        return engine->message() + QStringLiteral(" (engine error %1)").arg(engine->code());
    return QString::fromUtf8(e.what());
}

void warn(const std::exception& e) {
    MsgBox(textOf(e), MsgIcon::Warning);
}

// An unset hook counts as security off, which lets the waiting-list check run.
bool securityOn() {
    const auto& hook = OpenDatabaseHooks::get().SecurityEnabled;
    return hook && hook();
}

// Another workstation holds the data: the user may wait for it or give up on this step.
bool retryInUse(const EngineError& e) {
    return CaptionBox(
               TranslateText(QStringLiteral("Data in use")),
               TranslateText(QStringLiteral("The data in")) + QLatin1Char(' ') +
                   QDir::toNativeSeparators(config().DataPath) + QLatin1Char(' ') +
                   TranslateText(QStringLiteral("is in use by another workstation.")) +
                   QStringLiteral("\n\n") + textOf(e) + QStringLiteral("\n\n") +
                   TranslateText(QStringLiteral("Retry when it is free, or Cancel to go on without it.")),
               MsgIcon::Warning, BtnRetry | BtnCancel) == BtnRetry;
}

// Runs one step of the open sequence. No failure ends the program: data in use offers Retry and
// Cancel (Cancel skips the step), anything else is told and the sequence goes on.
template <typename Step> bool runStep(const QString& what, Step&& step) {
    // Retry runs the whole step again from its start, so a step must tolerate being repeated after
    // a partial run. The other paths leave the loop.
    for (;;) {
        try {
            step();
            return true;
        } catch (const EngineError& e) {
            // This handler has to stand before the one for std::exception, the base class, which
            // would otherwise catch engine errors too and never offer Retry.
            if (e.inUse()) {
                if (retryInUse(e)) continue;
                return false;
            }
            MsgBox(what + QStringLiteral(": ") + textOf(e), MsgIcon::Warning);
            return false;
        } catch (const std::exception& e) {
            MsgBox(what + QStringLiteral(": ") + textOf(e), MsgIcon::Warning);
            return false;
        }
    }
}

// A database that fails the engine's quick check is not written to unless the user says so.
// Returns false when it should be opened for reading only.
bool passesQuickCheck(TDM& dm) {
    // Each result row other than "ok" is kept as one line for the question below; no rows at all
    // counts as a pass.
    QStringList problems;
    for (;;) {
        try {
            for (const QVariant& v : dm.DB.column(dm.DB.dialect().quickCheckQuery(5)))
                if (v.toString() != QLatin1String("ok")) problems << v.toString();
        } catch (const EngineError& e) {
            if (e.inUse() && retryInUse(e)) continue;
            // Not checked because the user chose to go on without waiting.
            if (e.inUse()) return true;
            // An engine error other than data in use is itself taken as a sign of damage and is
            // listed with the findings.
            problems << textOf(e);
        }
        break;
    }
    if (problems.isEmpty()) return true;
    const int answer =
        CaptionBox(TranslateText(QStringLiteral("Damaged database")),
                   TranslateText(QStringLiteral("The database")) + QLatin1Char(' ') +
                       QDir::toNativeSeparators(dm.DB.fileName()) + QLatin1Char(' ') +
                       TranslateText(QStringLiteral("fails its integrity check:")) + QStringLiteral("\n") +
                       problems.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                       TranslateText(QStringLiteral(
                           "Open it read-only, so that nothing more is written to it? (No opens it "
                           "for writing, for a repair; restoring a backup is safer.)")),
                   MsgIcon::Warning, BtnYes | BtnNo);
    // Only an explicit Yes leads to read-only; No keeps the writable connection.
    return answer != BtnYes;
}

} // namespace

// The object is built on the first call, so hooks can be plugged in at any point before the
// database is opened.
OpenDatabaseHooks& OpenDatabaseHooks::get() {
    static OpenDatabaseHooks hooks;
    return hooks;
}

void OpenDatabase(TDM& dm) {
    const OpenDatabaseHooks& hooks = OpenDatabaseHooks::get();
    TConfig& c = config();
    // The result of the step is not needed, because the connection state tested next also covers a
    // cancelled retry.
    runStep(TranslateText(QStringLiteral("Could not open the data folder")) + QLatin1Char(' ') +
                QDir::toNativeSeparators(c.DataPath),
            [&] { dm.connectTo(c.DataPath); });
    if (!dm.DB.connected()) return;

    // A read-only connection skips the check, since nothing will be written to it. When the user
    // chooses read-only after a failed check, the notice in the second branch is not shown, as
    // they already know.
    if (!dm.DB.readOnly() && !passesQuickCheck(dm)) {
        runStep(TranslateText(QStringLiteral("Could not open the data folder")) + QLatin1Char(' ') +
                    QDir::toNativeSeparators(c.DataPath),
                [&] { dm.connectTo(c.DataPath, true); });
        if (!dm.DB.connected()) return;
    } else if (dm.DB.readOnly()) {
        MsgBox(
            TranslateText(QStringLiteral("The data folder")) + QLatin1Char(' ') +
                QDir::toNativeSeparators(c.DataPath) + QLatin1Char(' ') +
                TranslateText(QStringLiteral("cannot be written. It is opened read-only: changes cannot be "
                                             "saved.")),
            MsgIcon::Information);
    }

    // The tables are upgraded over the new connection before anything reads them.
    if (hooks.UpdateDatabase && !dm.DB.readOnly()) {
        // The busy cursor lasts until this block ends, so it is gone before the later steps.
        BusyCursor busy;
        runStep(TranslateText(QStringLiteral("Upgrading the tables failed")),
                [&] { hooks.UpdateDatabase(dm); });
    }
    // A bad old setting stays for the next start; the database is open all the same.
    runStep(TranslateText(QStringLiteral("Importing the old class times failed")),
            [&] { c.ImportLegacyTimes(); });
    dm.SetBackupInterval(c.BackupTimerInterval);
    if (hooks.StampLastIn)
        runStep(TranslateText(QStringLiteral("Recording the log-in time failed")),
                [&] { hooks.StampLastIn(dm); });
    // A stored check date equal to today skips the check, and one of the two notifications being
    // on is enough to run it.
    if (hooks.ClassOccupancyCheck && Clock::today() != c.LastClassOccupancyCheckDate &&
        (c.Mail.NotifyOnClassFull || c.Mail.NotifyOnClassEmpty))
        runStep(TranslateText(QStringLiteral("The class occupancy check failed")),
                [&] { hooks.ClassOccupancyCheck(dm); });
    if (hooks.RefreshMainWindow)
        runStep(TranslateText(QStringLiteral("Refreshing the main window failed")),
                [&] { hooks.RefreshMainWindow(); });
    if (!securityOn() && hooks.WaitingListCheck)
        runStep(TranslateText(QStringLiteral("The waiting-list check failed")),
                [&] { hooks.WaitingListCheck(dm); });
}

void StartDatabase(TDM& dm) {
    OpenDatabase(dm);
    // This stands outside OpenDatabase because that function returns early without a connection,
    // and the table is wanted even then.
    try {
        dm.CreateScheduleTable();
    } catch (const std::exception& e) {
        warn(e);
    }
}

void CloseDataModule(TDM& dm) {
    try {
        // Stamping and closing need a live connection. The drop below stays outside this test
        // because StartDatabase builds the table without a connection too.
        if (dm.DB.connected()) {
            if (const auto& stamp = OpenDatabaseHooks::get().StampLastOut) stamp(dm);
            dm.tblSecure.close();
        }
        dm.DropScheduleTable();
    } catch (const std::exception& e) {
        warn(e);
    }
}

} // namespace qv
