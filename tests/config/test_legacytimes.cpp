/*
 * Covers the one-time import of class times from the INI in the program folder. ImportLegacyTimes
 * parses start, end and interval and passes them to the GenerateClassTimes hook, which the tests
 * replace with a recorder. StartTime under [Scheduler] tells whether the import is still due: it
 * goes after a successful run and stays after a failed or postponed one.
 */
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "configscope.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

struct Call {
    QTime start, end;
    int interval;
};

void writeText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ImportLegacyTimes, GeneratesOnceFromTheProgramFolderIni) {
    struct Case {
        const char* ini;
        bool is24Hour;
        QTime start, end;
        int interval;
    };
    // A missing end gives 23:30 and a missing interval 30. [Scheduler] wins over [Options], even
    // with an empty value, and AM/PM is understood with Is24Hour set as well.
    const Case cases[] = {
        {"[Scheduler]\nStartTime=8:00\nEndTime=17:30\nInterval=45\n", true, {8, 0}, {17, 30}, 45},
        {"[Scheduler]\nStartTime=07:15:00 AM\nEndTime=9:00 pm\n", true, {7, 15}, {21, 0}, 30},
        {"[Options]\nStartTime=9\n[Scheduler]\nStartTime=\n", true, {}, {}, 0}, // empty: not a time
        {"[Options]\nStartTime=9\n[Scheduler]\nStartTime=10\n", false, {10, 0}, {23, 30}, 30},
        {"[Scheduler]\nStartTime=12:00 AM\nEndTime=12:30PM\n", false, {0, 0}, {12, 30}, 30},
    };
    for (const Case& t : cases) {
        ConfigPaths p;
        p.Is24Hour = t.is24Hour;
        qvtest::ConfigScope c(p);
        writeText(c->ProgramIniPath(), t.ini);
        QList<Call> calls;
        c->Hooks.GenerateClassTimes = [&](const QTime& s, const QTime& e, int i) { calls.append({s, e, i}); };
        // An invalid start marks the row that must be refused.
        if (!t.start.isValid()) {
            EXPECT_THROW(c->ImportLegacyTimes(), ConfigError) << t.ini;
            EXPECT_TRUE(calls.isEmpty());
            EXPECT_TRUE(IniFile(c->ProgramIniPath()).valueExists("Scheduler", "StartTime"));
            continue;
        }
        c->ImportLegacyTimes();
        ASSERT_EQ(calls.size(), 1) << t.ini;
        EXPECT_EQ(calls[0].start, t.start) << t.ini;
        EXPECT_EQ(calls[0].end, t.end) << t.ini;
        EXPECT_EQ(calls[0].interval, t.interval) << t.ini;
        EXPECT_FALSE(IniFile(c->ProgramIniPath()).valueExists("Scheduler", "StartTime"));
        // StartTime is gone now, so a second run must not reach the hook again.
        c->ImportLegacyTimes();
        EXPECT_EQ(calls.size(), 1) << "imported twice: " << t.ini;
    }
}

TEST(ImportLegacyTimes, BadValuesStopBeforeGenerating) {
    // In the second and fourth text the start is valid and a later value is not, so everything has
    // to be checked before the hook runs.
    for (const char* ini : {"[Scheduler]\nStartTime=25:00\n", "[Scheduler]\nStartTime=8\nEndTime=noon\n",
                            "[Scheduler]\nStartTime=13:00 PM\n", "[Scheduler]\nStartTime=8\nInterval=0\n"}) {
        qvtest::ConfigScope c;
        writeText(c->ProgramIniPath(), ini);
        bool called = false;
        c->Hooks.GenerateClassTimes = [&](const QTime&, const QTime&, int) { called = true; };
        EXPECT_THROW(c->ImportLegacyTimes(), ConfigError) << ini;
        EXPECT_FALSE(called);
        EXPECT_TRUE(IniFile(c->ProgramIniPath()).valueExists("Scheduler", "StartTime")) << ini;
    }
}

TEST(ImportLegacyTimes, WaitsForTheGeneratorAndIgnoresAbsentSettings) {
    qvtest::ConfigScope c;
    c->ImportLegacyTimes(); // no program-folder INI at all
    writeText(c->ProgramIniPath(), "[Scheduler]\nStartTime=8\n");
    c->ImportLegacyTimes(); // no generator wired yet
    // Removing the key without a generator would lose the times for good.
    EXPECT_TRUE(IniFile(c->ProgramIniPath()).valueExists("Scheduler", "StartTime"));
}
