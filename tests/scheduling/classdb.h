/*
 * Gives scheduling tests a blank data folder and a data module connected to it, both new for each
 * test. Rows are written straight into the tables, so a test can set up states without passing the
 * save rules, and the defaults of ClassRow let it name only the fields it is about.
 */
#pragma once

#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/scheduling/classclash.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <memory>

namespace qvtest {

// One Classes row; empty texts are stored as NULL.
struct ClassRow {
    QString key;
    QString term;
    QString days = QStringLiteral("Mo");
    QString start = QStringLiteral("09:00:00");
    QString end = QStringLiteral("10:00:00");
    QString startDate;
    QString endDate;
    QString room;
    QString instructor;
    QString classType;
};

// A blank data folder whose data module carries the class rules.
class ClassDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        qv::InstallClassRules();
        qv::CreateBlankDataFolder(folder.path());
        dm = std::make_unique<qv::TDM>();
        // Needs the folder created above, since this opens what is in it.
        dm->connectTo(folder.path());
    }
    // Lets go of the data module while the folder still exists.
    void TearDown() override { dm.reset(); }

    static QVariant orNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

    // Stored directly, without the save rules.
    void store(const ClassRow& r) {
        // Key, days and times are bound as they are; the other six go through orNull. Capacity is
        // fixed at 20.
        dm->DB.exec("INSERT INTO Classes (Class, Term, Days, StartTime, EndTime, StartDate, EndDate, Room, "
                    "Instructor, ClassType, Capacity, Required) VALUES (?,?,?,?,?,?,?,?,?,?,20,1)",
                    {r.key, orNull(r.term), r.days, r.start, r.end, orNull(r.startDate), orNull(r.endDate),
                     orNull(r.room), orNull(r.instructor), orNull(r.classType)});
    }
    void enroll(const QString& student, const QString& cls) {
        dm->DB.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES (?, ?)", {student, cls});
    }

    TempFolder folder;
    std::unique_ptr<qv::TDM> dm;
};

} // namespace qvtest
