// Start-up wiring: every hook a feature needs is set by the one start-up call.
#include "configscope.h"
#include "core/config/config.h"
#include "core/datastore/datamodule.h"
#include "scriptedprompter.h"
#include "ui/app/programwiring.h"

#include <QMap>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qv;

namespace {

[[maybe_unused]] const bool testPaths = (QStandardPaths::setTestModeEnabled(true), true);

} // namespace

TEST(Wiring, StartUpSetsEveryHookAFeatureNeeds) {
    // Hooks whose feature has not been built yet; each leaves this list when its owner lands.
    const QMap<QString, QString> expectedUnset{};
    qvtest::PrompterScope keepScriptedAnswers; // the message boxes leave with it
    qvtest::ConfigScope config(false);
    InstallProgramHooks();
    WireConfiguration(*config);
    TDM dm;
    WireDataModule(*config, dm);

    QStringList seen;
    for (const HookState& h : ProgramHookStates(&*config)) {
        seen << h.name;
        if (expectedUnset.contains(h.name))
            EXPECT_FALSE(h.set) << h.name.toStdString() << " is set now: take it off the expected-unset list";
        else
            EXPECT_TRUE(h.set) << h.name.toStdString() << " is not set by start-up";
    }
    for (const QString& name : expectedUnset.keys())
        EXPECT_TRUE(seen.contains(name)) << name.toStdString() << " is no longer listed";

    // Installing again changes nothing; the data module's link ends with it.
    const size_t rules = DataModuleHooks::get().created.size();
    InstallProgramHooks();
    EXPECT_EQ(DataModuleHooks::get().created.size(), rules);
}

TEST(Wiring, TheClassTimeLinkEndsWithTheDataModule) {
    qvtest::ConfigScope config(false);
    {
        TDM dm;
        EXPECT_FALSE(config->Hooks.GenerateClassTimes); // making a data module wires nothing
        WireDataModule(*config, dm);
        EXPECT_TRUE(config->Hooks.GenerateClassTimes);
    }
    EXPECT_FALSE(config->Hooks.GenerateClassTimes);
}
