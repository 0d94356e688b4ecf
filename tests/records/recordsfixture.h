/*
 * Gives record tests a small, known database and a fixed clock of 15 March 2024, 10:00. The order
 * of the members matters: the rules are installed first, then the configuration supplies the data
 * path, and the data module comes last, so it is also destroyed first. The constructor body then
 * creates the folder, connects and inserts the rows. The destructor gives the real clock back.
 */
#pragma once

// A blank data folder under a test configuration, with the record tables' rules attached to its
// data module and a few students, instructors, classes and enrollments.

#include "configscope.h"
#include "core/common/clock.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/records/gradebook.h"
#include "core/security/secure.h"

#include <gtest/gtest.h>

namespace qvtest {

// As a member declared before dm, this runs the installation before the data module is built.
struct RecordRulesInstalled {
    RecordRulesInstalled() { qv::InstallRecordRules(); }
};

class RecordsTest : public ::testing::Test {
protected:
    RecordsTest() {
        qv::Clock::set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        qv::CreateBlankDataFolder(config->DataPath);
        dm.connectTo(config->DataPath);
        for (const char* s : {"S1", "S2"})
            dm.DB.exec("INSERT INTO Students (StudentID, Name) VALUES (?, ?)",
                       {QString::fromLatin1(s), QStringLiteral("Name of ") + QLatin1String(s)});
        dm.DB.exec("INSERT INTO Instructors (InstructorID, Name) VALUES ('Jones', 'Ann Jones'), ('Smith', 'Bo Smith')");
        dm.DB.exec("INSERT INTO Classes (Class, Description, Days, StartTime, EndTime, Capacity, Instructor) VALUES "
                   "('MATH1', 'Algebra', 'Mo', '09:00:00', '10:00:00', 20, 'Jones'), "
                   "('ART1', 'Drawing', 'Tu', '09:00:00', '10:00:00', 20, 'Smith')");
        dm.DB.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'MATH1'), ('S2', 'MATH1'), "
                   "('S1', 'ART1')");
    }
    ~RecordsTest() override { qv::Clock::reset(); }

    // Security is off until a test calls this. An existing security object is reused, so a second
    // call just changes the login. The user is not an administrator in either case.
    void loginAs(const QString& student, bool readOnly = false) {
        if (!config->Secure) config->Secure = std::make_shared<qv::TSecure>();
        config->Secure->Enabled = true;
        config->Secure->LoginID = student;
        config->IsAdministrator = false;
        config->UsersReadOnly = readOnly;
    }

    RecordRulesInstalled rules;
    ConfigScope config;
    qv::TDM dm;
};

} // namespace qvtest
