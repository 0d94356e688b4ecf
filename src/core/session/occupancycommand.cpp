/*
 * Lists the classes whose occupancy calls for a notice and, with --send, mails the notices.
 * RunCheckOccupancyCommand parses the arguments, installs the school's own configuration in place
 * of the current one, runs check() and then puts the previous one back. check() prints the list
 * first and sends only if a notice is switched on and the check is still due.
 */
#include "core/session/occupancycommand.h"

#include "core/common/clock.h"
#include "core/common/files.h"
#include "core/config/config.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/enrollment/occupancy.h"

#include <QTextStream>
#include <memory>

namespace qv {

const char* const CheckOccupancyUsage = "check-occupancy --data-folder DIR [--send]";

namespace {

const char* const Command = "quorvin check-occupancy: ";

int usage(QTextStream& err, const QString& text) {
    err << Command << text << " (see quorvin --help)\n" << Qt::flush;
    return 2;
}

int failure(QTextStream& err, const QString& text) {
    err << Command << text << "\n" << Qt::flush;
    return 1;
}

// The school's own settings, read from its data folder only; nothing outside it is touched.
std::shared_ptr<TConfig> schoolConfig(const QString& folder) {
    ConfigPaths paths;
    paths.DataPath = paths.ProgramFolder = paths.PersonalFolder = paths.PublicFolder = folder;
    auto c = std::make_shared<TConfig>(paths);
    c->LoadSettings();
    return c;
}

int check(const QString& folder, bool send, QTextStream& out, QTextStream& err) {
    TDM dm;
    dm.connectTo(folder);
    // Both flags are fixed at true instead of following the school's notice settings, which matter
    // only for sending.
    for (const OccupancyNotice& n : ClassOccupancyNotices(dm, true, true))
        out << n.subject << '\t' << n.recipient << '\n';
    // Flushed before any mail is sent, so the list is out even if sending throws.
    out.flush();
    if (!send) return 0;
    // This has to be the school's configuration, so the caller must install it before calling
    // check().
    const TConfig& c = config();
    // Having nothing to send is not a failure: both early exits explain themselves on `err` and
    // return 0.
    if (!c.Mail.NotifyOnClassFull && !c.Mail.NotifyOnClassEmpty) {
        err << Command << "the notices are switched off in the settings (Notify on class full, Notify on "
                          "class empty); none sent\n"
            << Qt::flush;
        return 0;
    }
    if (!OccupancyCheckDue()) {
        err << Command << "the notices were already sent today; none sent\n" << Qt::flush;
        return 0;
    }
    const OccupancyRun run = CheckClassOccupancy(dm);
    out << run.sent << (run.sent == 1 ? " notice" : " notices") << " sent\n" << Qt::flush;
    // Sent and failed notices are counted apart: with 3 sent and 1 failed, `out` gets "3 notices
    // sent", `err` reports 1 and the code is 1.
    if (run.failed)
        return failure(err, QStringLiteral("%1 could not be sent; see %2")
                                .arg(run.failed)
                                .arg(c.DataPath + QStringLiteral("qvErrors.log")));
    return 0;
}

} // namespace

int RunCheckOccupancyCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    QString folder;
    bool send = false, haveFolder = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--send")) {
            send = true;
        } else if (a == QLatin1String("--data-folder") || a.startsWith(QLatin1String("--data-folder="))) {
            if (haveFolder) return usage(err, QStringLiteral("--data-folder is given twice"));
            // If --data-folder is the last argument, neither branch runs; `folder` stays empty and
            // the test below reports the missing value.
            if (a.contains(u'='))
                folder = a.mid(a.indexOf(u'=') + 1);
            else if (i + 1 < args.size())
                folder = args[++i];
            if (folder.trimmed().isEmpty()) return usage(err, QStringLiteral("--data-folder needs a value"));
            haveFolder = true;
        } else {
            return usage(err, (a.startsWith(u'-') ? QStringLiteral("unknown option ")
                                                  : QStringLiteral("unexpected argument ")) +
                                  a);
        }
    }
    if (!haveFolder) return usage(err, QStringLiteral("--data-folder is required"));
    folder = AbsoluteFolderPath(folder);
    if (const DataFolderCheck inspected = InspectDataFolder(folder); !inspected.ready())
        return failure(err, inspected.describe(folder));

    const auto previous = installConfig(schoolConfig(folder));
    int code = 1;
    try {
        code = check(folder, send, out, err);
    } catch (const EngineError& e) {
        code = failure(err, e.message());
    } catch (const std::exception& e) {
        code = failure(err, QString::fromUtf8(e.what()));
    }
    // The handlers set a code instead of returning, so that this line also runs after a failure
    // and the previous configuration comes back.
    installConfig(previous);
    return code;
}

} // namespace qv
