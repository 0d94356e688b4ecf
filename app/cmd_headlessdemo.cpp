// quorvin headless-demo --data-folder DIR [--out DIR]: what a newcomer sees without a display.
#include "commands.h"

#include "core/demo/headlessdemo.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

namespace {

// Returns the code it is given, so each check below can print and leave in one statement: 2 for
// wrong usage, 1 for a failed run.
int fail(const QString& message, int code) {
    QTextStream(stderr) << "quorvin headless-demo: " << message << "\n";
    return code;
}

int runHeadlessDemo(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption folder(QStringLiteral("data-folder"), QStringLiteral("Data folder."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output folder."),
                                 QStringLiteral("DIR"));
    parser.addOptions({folder, out});
    // The name in front fills the place of the program name, which the parser skips; args itself
    // holds just what follows the command name.
    if (!parser.parse(QStringList{QStringLiteral("quorvin")} + args)) return fail(parser.errorText(), 2);
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()), 2);
    if (!parser.isSet(folder) || parser.value(folder).trimmed().isEmpty())
        return fail(QStringLiteral("--data-folder DIR is required"), 2);
    // --out may be left out, but a blank value is an error; an empty path would otherwise resolve
    // to the current folder.
    if (parser.isSet(out) && parser.value(out).trimmed().isEmpty())
        return fail(QStringLiteral("--out needs a folder"), 2);

    // Both folders are made absolute against the current directory. An empty second path stands
    // for a missing --out.
    const qv::HeadlessDemoResult r =
        qv::RunHeadlessDemo(QDir(parser.value(folder)).absolutePath(),
                            parser.isSet(out) ? QDir(parser.value(out)).absolutePath() : QString());
    // A failure comes back in the result, not as an exception, and nothing has gone to standard
    // output by then.
    if (!r.ok) return fail(r.error, 1);
    QTextStream o(stdout);
    o << "No display: Quorvin ran without windows on " << QDir::toNativeSeparators(parser.value(folder))
      << ".\n";
    // Without a term the words are dropped whole, so a line reads "student X: file" and not
    // "student X, term : file".
    const QString term = r.term.isEmpty() ? QString() : QStringLiteral(", term ") + r.term;
    o << "Timetable of student " << r.student << term << ": " << QDir::toNativeSeparators(r.studentFile)
      << "\n";
    o << "Timetable of room " << r.room << term << ": " << QDir::toNativeSeparators(r.roomFile) << "\n";
    o << "On a desktop, scripts/run.sh opens the program on the same school.\n";
    return 0;
}

const QvCommand headlessDemoCommand("headless-demo", "headless-demo --data-folder DIR [--out DIR]",
                                    runHeadlessDemo);

} // namespace
