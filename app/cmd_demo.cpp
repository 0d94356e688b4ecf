// quorvin demo --size small|medium|large|xlarge [--seed N] --data-folder DIR
#include "commands.h"

#include "core/common/progress.h"
#include "core/datastore/engineerror.h"
#include "core/demo/demoschool.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QTextStream>

namespace {

// Prints each step of the generator on its own line.
class LineProgress : public qv::Progress {
public:
    // A step reported several times in a row gives one line. This class never sets m_text itself,
    // so the comparison relies on the call to the base class.
    void setText(const QString& text) override {
        if (text == m_text) return;
        qv::Progress::setText(text);
        // The temporary stream flushes when it is destroyed at the end of the statement, so the
        // line is out before the step begins.
        QTextStream(stdout) << "  " << text << "...\n";
    }
};

// Hands the code back so that callers can print and leave in one statement: 2 for a bad command
// line, 1 when making the school fails.
int fail(const QString& message, int code) {
    QTextStream(stderr) << "quorvin demo: " << message << "\n";
    return code;
}

int runDemo(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("School size."),
                                  QStringLiteral("SIZE"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."),
                                  QStringLiteral("N"));
    const QCommandLineOption folder(QStringLiteral("data-folder"), QStringLiteral("New data folder."),
                                    QStringLiteral("DIR"));
    parser.addOptions({size, seed, folder});
    // The parser takes the first entry as the program name, and args begins after the command
    // name, so a name is put in front; without it the first option would be skipped.
    if (!parser.parse(QStringList{QStringLiteral("quorvin")} + args)) return fail(parser.errorText(), 2);
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()), 2);

    // Both messages about the size take their list from here, so they follow DemoSizeNames.
    const QString sizes = qv::DemoSizeNames().join(QLatin1Char('|'));
    if (!parser.isSet(size)) return fail(QStringLiteral("--size %1 is required").arg(sizes), 2);
    qv::DemoSize demoSize;
    if (!qv::ParseDemoSize(parser.value(size), &demoSize))
        return fail(QStringLiteral("unknown size '%1' (use %2)").arg(parser.value(size), sizes), 2);
    // Without --seed the value stays 1, so plain runs all use the same seed.
    quint64 seedValue = 1;
    if (parser.isSet(seed)) {
        bool ok = false;
        // Letters, an empty value or a number beyond 64 bits leave ok false and end in the message
        // below.
        seedValue = parser.value(seed).toULongLong(&ok);
        if (!ok)
            return fail(
                QStringLiteral("--seed needs a whole number from 0 up, not '%1'").arg(parser.value(seed)), 2);
    }
    // A blank value is refused here because QDir would turn an empty path into the current folder.
    if (!parser.isSet(folder) || parser.value(folder).trimmed().isEmpty())
        return fail(QStringLiteral("--data-folder DIR is required"), 2);
    const QString dir = QDir(parser.value(folder)).absolutePath();

    QTextStream out(stdout);
    out << "Making the " << qv::DemoSizeName(demoSize) << " demo school (seed " << seedValue << ") in "
        << QDir::toNativeSeparators(dir) << "\n";
    // The progress lines and the summary go through streams of their own, so this heading must
    // leave its buffer now or it would appear after them.
    out.flush();
    QElapsedTimer timer;
    timer.start();
    try {
        LineProgress progress;
        const qv::DemoSchoolCounts n = qv::GenerateDemoSchool(dir, demoSize, seedValue, &progress);
        // A fixed locale groups the digits the same way on every machine, as in 12,345.
        const QLocale c(QLocale::English);
        // Milliseconds become seconds with one decimal: 12340 prints as 12.3.
        QTextStream(stdout) << "Done in " << QString::number(timer.elapsed() / 1000.0, 'f', 1)
                            << " s: " << c.toString(n.rows(QStringLiteral("Classes"))) << " classes, "
                            << c.toString(n.rows(QStringLiteral("Students"))) << " students, "
                            << c.toString(n.rows(QStringLiteral("StudentClasses"))) << " enrollments, "
                            << c.toString(n.rows(QStringLiteral("Rooms"))) << " rooms, "
                            << c.toString(n.rows(QStringLiteral("Instructors"))) << " instructors.\n";
    } catch (const qv::DemoError& e) {
        return fail(e.message(), 1);
    } catch (const qv::EngineError& e) {
        return fail(e.message(), 1);
    }
    return 0;
}

// The fonts flag is left at false, so main runs this under a plain QCoreApplication.
const QvCommand demoCommand("demo", "demo --size small|medium|large|xlarge [--seed N] --data-folder DIR",
                            runDemo);

} // namespace
