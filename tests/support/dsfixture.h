#pragma once

#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "qtprinters.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <memory>

namespace qvtest {

// A blank data folder in a temporary folder with a data module connected to it.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        qv::CreateBlankDataFolder(folder.path());
        dm = std::make_unique<qv::TDM>();
        dm->connectTo(folder.path());
    }
    void TearDown() override { dm.reset(); }

    // Appends a class with every required field set.
    void addClass(const QString& cls, const QString& room = QStringLiteral("R1"), int capacity = 20,
                  const QString& roomType = {}) {
        qv::TTable& t = dm->tblClasses;
        if (!t.active()) t.open();
        t.append();
        t.setValue("Class", cls);
        t.setValue("Room", room);
        t.setValue("Capacity", capacity);
        t.setValue("StartTime", QTime(9, 0));
        t.setValue("EndTime", QTime(10, 0));
        t.setValue("Days", "Mo,We");
        t.setValue("RoomType", roomType);
        t.post();
    }

    TempFolder folder;
    std::unique_ptr<qv::TDM> dm;
};

} // namespace qvtest
