/*
 * Runs three scheduling jobs from the command line and turns their results into text and exit
 * codes. Each command parses its words into Options, refuses bad ones before the data folder is
 * touched, then hands a lambda to onDataFolder, which opens the folder, lends the lambda a TDM and
 * a progress line, and turns exceptions into exit code 1. Without --yes the lambdas only report
 * what would happen. While a job runs, a CommandPrompter replaces the installed prompter, and the
 * earlier one is put back afterwards.
 */
#include "core/session/autoschedcommand.h"

#include "core/common/progress.h"
#include "core/common/prompter.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/enrollment/bulkschedule.h"
#include "core/scheduling/autoassign.h"
#include "core/scheduling/classclash.h"
#include "core/scheduling/requirements.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <memory>

namespace qv {

const char* const AutoScheduleUsage = "auto-schedule --data-folder DIR [--yes] [--max-seconds N]";
const char* const AssignUsage = "assign --data-folder DIR rooms|instructors|groups [--yes] [--max-steps N]";
const char* const BulkScheduleUsage =
    "bulk-schedule --data-folder DIR --file LIST [--yes] [--override-prerequisites]";

namespace {

// Answers the command's one question with Yes (the caller asked with --yes) and prints every
// other box on stderr: they are the program's messages; the command's summary goes to stdout.
class CommandPrompter : public Prompter {
public:
    // Keeps the pointer and the reference, not copies, so the command name and the stream must
    // outlive the prompter.
    CommandPrompter(const char* command, QTextStream& err) : m_command(command), m_err(err) {}
    int ask(const QString&, const QString& text, MsgIcon, int buttons) override {
        if (buttons & BtnYes) return BtnYes;
        m_err << "quorvin " << m_command << ": " << text << "\n";
        m_err.flush();
        return BtnOk;
    }

private:
    const char* m_command;
    QTextStream& m_err;
};

// One line on stderr rewritten in place, at most a few times a second.
class TerminalProgress : public Progress {
public:
    explicit TerminalProgress(QTextStream* err) : m_err(err) { m_timer.start(); }
    ~TerminalProgress() override {
        // Goes back to column one and clears to the end of the line, so later output starts on an
        // empty line. Nothing is sent when no progress was drawn.
        if (m_err && m_shown) *m_err << "\r\033[K" << Qt::flush;
    }
    void setText(const QString& text) override {
        Progress::setText(text);
        show(true);
    }
    void setValue(int value) override {
        Progress::setValue(value);
        show(false);
    }

private:
    void show(bool now) {
        // A new text is drawn at once, a new value only when 200 ms have passed since the last
        // drawing: after one at 0 ms, a value at 150 ms is skipped and one at 210 ms is shown. A
        // null stream silences both.
        if (!m_err || (!now && m_timer.elapsed() < 200)) return;
        m_timer.restart();
        m_shown = true;
        *m_err << "\r\033[K" << text() << " " << value() << "/" << maximum() << Qt::flush;
    }
    QTextStream* m_err;
    QElapsedTimer m_timer;
    bool m_shown = false;
};

// parse fills this as it goes, so after an error it can be half filled and the callers return
// without using it. limit stays 0 when no limit option was given; an accepted one is at least 1.
struct Options {
    QString folder;
    bool yes = false;
    qint64 limit = 0;
    QStringList positional;
    // bulk-schedule's own
    QString file;
    bool overridePreReqs = false;
};

// Parses --data-folder DIR, --yes and the limit option (bulk-schedule: --file and
// --override-prerequisites instead of a limit); "" when fine, else the error.
QString parse(const QStringList& args, const QString& limitOption, Options& o, bool bulk = false) {
    bool haveFolder = false, haveLimit = false, haveFile = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString option = args[i];
        QString value;
        bool inlineValue = false;
        if (option.startsWith(QLatin1String("--")) && option.contains(QLatin1Char('='))) {
            value = option.mid(option.indexOf(QLatin1Char('=')) + 1);
            option = option.left(option.indexOf(QLatin1Char('=')));
            inlineValue = true;
        }
        // Gives the value written after the equals sign, or else takes the next word as it stands
        // and moves i past it, so the loop does not read it again as an option. False means the
        // words ran out.
        const auto take = [&]() {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        if (option == QLatin1String("--yes")) {
            if (inlineValue) return QStringLiteral("--yes takes no value");
            o.yes = true;
        } else if (option == QLatin1String("--data-folder")) {
            if (haveFolder) return QStringLiteral("--data-folder is given twice");
            if (!take() || value.trimmed().isEmpty()) return QStringLiteral("--data-folder needs a value");
            haveFolder = true;
            o.folder = value;
        } else if (bulk && option == QLatin1String("--file")) {
            if (haveFile) return QStringLiteral("--file is given twice");
            if (!take() || value.trimmed().isEmpty()) return QStringLiteral("--file needs a value");
            haveFile = true;
            o.file = value;
        } else if (bulk && option == QLatin1String("--override-prerequisites")) {
            if (inlineValue) return QStringLiteral("--override-prerequisites takes no value");
            o.overridePreReqs = true;
        } else if (!bulk && option == limitOption) {
            if (haveLimit) return option + QStringLiteral(" is given twice");
            bool ok = false;
            // ok stays false when no value follows, and is false for text that is no number or
            // does not fit 64 bits; 0 and -5 convert but fail the range test. All of them get the
            // same message.
            if (take()) o.limit = value.toLongLong(&ok);
            if (!ok || o.limit <= 0) return option + QStringLiteral(" needs a whole number above 0");
            haveLimit = true;
        } else if (option.startsWith(QLatin1Char('-'))) {
            // Tested after the known names, so an option belonging to another command ends here,
            // such as --file given to assign.
            return QStringLiteral("unknown option ") + option;
        } else {
            o.positional << option;
        }
    }
    if (!haveFolder) return QStringLiteral("--data-folder is required");
    if (bulk && !haveFile) return QStringLiteral("--file is required");
    return {};
}

int usage(QTextStream& err, const char* command, const QString& text) {
    err << "quorvin " << command << ": " << text << " (see quorvin --help)\n";
    err.flush();
    return 2;
}

int failure(QTextStream& err, const char* command, const QString& text) {
    err << "quorvin " << command << ": " << text << "\n";
    err.flush();
    return 1;
}

// Runs a job on the data folder with the command's prompter and progress installed.
template <typename Job>
int onDataFolder(const char* command, const Options& o, QTextStream& err, bool progressOnErr, Job job) {
    if (const DataFolderCheck check = InspectDataFolder(o.folder); !check.ready())
        return failure(err, command, check.describe(o.folder));
    // Installed only after the folder check, because the return above would otherwise leave the
    // command's prompter in place.
    const std::shared_ptr<Prompter> previous =
        installPrompter(std::make_shared<CommandPrompter>(command, err));
    int code = 1;
    try {
        InstallClassRules();
        TDM dm;
        dm.connectTo(o.folder);
        // Declared inside the try block so that its destructor clears the progress line before a
        // catch block prints the error.
        TerminalProgress progress(progressOnErr ? &err : nullptr);
        code = job(dm, progress);
    } catch (const EngineError& e) {
        code = failure(err, command, e.message());
    } catch (const std::exception& e) {
        code = failure(err, command, QString::fromUtf8(e.what()));
    }
    // Reached after a normal end and after both catch blocks. The command's prompter refers to the
    // caller's err stream and must not stay installed once this call is over.
    installPrompter(previous);
    return code;
}

qint64 count(TDM& dm, const char* table) {
    // The table name becomes part of the SQL text, so it must be a fixed name from the code and
    // not user input.
    return dm.DB.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
}

} // namespace

int RunAutoScheduleCommand(const QStringList& args, QTextStream& out, QTextStream& err, bool progressOnErr) {
    const char* command = "auto-schedule";
    Options o;
    const QString problem = parse(args, QStringLiteral("--max-seconds"), o);
    if (!problem.isEmpty()) return usage(err, command, problem);
    if (!o.positional.isEmpty())
        return usage(err, command, QStringLiteral("unexpected argument ") + o.positional.first());
    return onDataFolder(command, o, err, progressOnErr, [&](TDM& dm, Progress& progress) {
        if (!o.yes) {
            QStringList warnings;
            // Built only to count its entries for the message; the warnings gathered on the way
            // are not printed.
            const WorkList list = BuildWorkList(dm, &warnings);
            return failure(
                err, command,
                QStringLiteral("would replace all %1 classes with %2 classes built from the requirements; "
                               "nothing changed (add --yes to do it)")
                    .arg(count(dm, "Classes"))
                    .arg(list.entries.size()));
        }
        SearchLimits limits;
        // The option is in seconds: 30 becomes 30000, and a missing option stays 0.
        limits.maxMilliseconds = o.limit * 1000;
        // A failed search's box already carries its explanation.
        const RequirementsRun run = AutoScheduleByRequirements(dm, progress, limits);
        if (run.status != RequirementsRun::Done) return 1;
        out << "quorvin " << command << ": " << run.classes << " classes written\n" << Qt::flush;
        return 0;
    });
}

int RunAssignCommand(const QStringList& args, QTextStream& out, QTextStream& err, bool progressOnErr) {
    const char* command = "assign";
    Options o;
    const QString problem = parse(args, QStringLiteral("--max-steps"), o);
    if (!problem.isEmpty()) return usage(err, command, problem);
    const QStringList kinds{QStringLiteral("rooms"), QStringLiteral("instructors"), QStringLiteral("groups")};
    // Exactly one kind is accepted and the match is case-sensitive: no word, two words or Rooms
    // all end as bad arguments.
    if (o.positional.size() != 1 || !kinds.contains(o.positional.first()))
        return usage(err, command, QStringLiteral("name one of rooms, instructors or groups"));
    const QString kind = o.positional.first();
    return onDataFolder(command, o, err, progressOnErr, [&](TDM& dm, Progress& progress) {
        if (!o.yes) {
            // Groups go to students, rooms and instructors to classes, so the counted table and
            // the noun must change together, as in "all 240 classes new rooms".
            const bool groups = kind == QLatin1String("groups");
            return failure(err, command,
                           QStringLiteral("would give all %1 %2 new %3; nothing changed (add --yes to do it)")
                               .arg(count(dm, groups ? "Students" : "Classes"))
                               .arg(groups ? QStringLiteral("students") : QStringLiteral("classes"), kind));
        }
        // Only the room and instructor jobs receive the progress line and the step limit; the
        // group job gets the data module alone.
        AssignRun run;
        if (kind == QLatin1String("rooms"))
            run = AssignRooms(dm, progress, o.limit);
        else if (kind == QLatin1String("instructors"))
            run = AssignInstructors(dm, progress, o.limit);
        else
            run = AssignStudentsToGroups(dm);
        // Printed before the status test, so an explanation that comes with a finished run is
        // shown as well.
        if (!run.explanation.isEmpty()) err << run.explanation << "\n" << Qt::flush;
        if (run.status != AssignRun::Done) return 1;
        const QString done = kind == QLatin1String("groups")
                                 ? QStringLiteral("%1 students put into groups").arg(run.assigned)
                                 : QStringLiteral("%1 classes given %2").arg(run.assigned).arg(kind);
        out << "quorvin " << command << ": " << done << "\n" << Qt::flush;
        return 0;
    });
}

int RunBulkScheduleCommand(const QStringList& args, QTextStream& out, QTextStream& err, bool progressOnErr) {
    const char* command = "bulk-schedule";
    Options o;
    // With bulk set, parse knows --file and --override-prerequisites and refuses --max-seconds and
    // --max-steps as unknown options.
    const QString problem = parse(args, {}, o, true);
    if (!problem.isEmpty()) return usage(err, command, problem);
    if (!o.positional.isEmpty())
        return usage(err, command, QStringLiteral("unexpected argument ") + o.positional.first());
    // The list is read before the school is opened: a wrong file changes nothing.
    const BulkWishFile list = ReadBulkWishFile(o.file);
    if (!list.error.isEmpty()) return failure(err, command, list.error);
    return onDataFolder(command, o, err, progressOnErr, [&](TDM& dm, Progress& progress) {
        // Only a writing run is stopped by a read-only folder; without --yes the run goes on with
        // write off.
        if (o.yes && dm.DB.readOnly())
            return failure(err, command,
                           QStringLiteral("the data folder cannot be written; nothing changed"));
        BulkOptions options;
        options.overridePreReqs = o.overridePreReqs;
        options.write = o.yes;
        const BulkRun run = RunBulkSchedule(dm, list.lines, progress, options);
        if (run.status == BulkRun::NoLines || run.status == BulkRun::Duplicates)
            return failure(err, command, BulkEndMessage(run) + QStringLiteral(" Nothing changed."));
        // Printed before the failure tests, so a failed run and a run without --yes still show
        // their summary.
        out << BulkSummary(run) << "\n" << Qt::flush;
        if (run.status == BulkRun::Failed) return failure(err, command, run.error);
        if (!o.yes) return failure(err, command, QStringLiteral("nothing changed (add --yes to do it)"));
        // Every line was handled; nothing written at all when every student's rows were refused.
        const bool wroteNothing =
            run.count(BulkStudentResult::Enrolled) == 0 && run.count(BulkStudentResult::NotWritten) > 0;
        // With 0 enrolled and 3 not written the code is 1; with 1 enrolled and 2 not written it is
        // 0, and so it is when nobody was enrolled but no write was refused.
        return wroteNothing ? failure(err, command, QStringLiteral("no student could be written")) : 0;
    });
}

} // namespace qv
