/*
 * Gives dialog and filter tests a fixed date, a fresh configuration and a small school in a
 * temporary folder. SetUp fills the tables through the data module that the tests then use as dm.
 * The helpers reach the current filter, switch to an ordinary user and operate a modal dialog from
 * inside its own event loop.
 */
#pragma once

#include "core/common/clock.h"
#include "core/config/config.h"
#include "configscope.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/scheduling/schedule.h"
#include "core/security/secure.h"
#include "tempfolder.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace qvtest {

// A configuration, a run's filter and a small school in a blank data folder.
class FilterSchool : public ::testing::Test {
protected:
    void SetUp() override {
        qv::Clock::set(QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
        config->Schedule = std::make_shared<qv::TSchedule>();
        qv::CreateBlankDataFolder(folder.path());
        dm = std::make_unique<qv::TDM>();
        dm->connectTo(folder.path());
        auto& db = dm->DB;
        // Rooms, like the students, groups and terms below, go in out of alphabetical order, so a
        // sorted list cannot come from insertion order.
        for (const char* room : {"R2", "R1", "Lab"})
            db.exec("INSERT INTO Rooms (RoomID, Description) VALUES (?, 'x')", {room});
        // The apostrophe in O'Neil has to be doubled in an SQL literal; here bound parameters take
        // care of it.
        const char* classes[][2] = {{"Math", "Fall"}, {"Art", "Spring"}, {"O'Neil", "Fall"}, {"Bio", "Fall"}};
        for (const auto& c : classes)
            db.exec("INSERT INTO Classes (Class, Term, Capacity, StartTime, EndTime, Days, Required) "
                    "VALUES (?, ?, 20, '09:00:00', '10:00:00', 'Mo', 1)",
                    {c[0], c[1]});
        for (const char* s : {"S3", "S1", "S2"})
            db.exec("INSERT INTO Students (StudentID, Classifications) VALUES (?, ?)",
                    {s, QString(s) == "S2" ? "senior" : "junior"});
        for (const char* g : {"G2", "G1"})
            db.exec("INSERT INTO Groups (\"Group\", Priority) VALUES (?, 0)", {g});
        for (const char* i : {"Ann", "Bob"})
            db.exec("INSERT INTO Instructors (InstructorID, Name) VALUES (?, 'x')", {i});
        for (const char* t : {"Spring", "Fall"})
            db.exec("INSERT INTO Terms (TermID, Description) VALUES (?, 'x')", {t});
        // S1 has two classes, S2 and S3 one each, and O'Neil has no students.
        const char* enrolled[][2] = {{"S1", "Math"}, {"S1", "Bio"}, {"S2", "Art"}, {"S3", "Math"}};
        for (const auto& e : enrolled)
            db.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES (?, ?)", {e[0], e[1]});
    }
    void TearDown() override {
        dm.reset();
        // The clock is shared by the whole program; left set, it would give later tests the same
        // fixed time.
        qv::Clock::reset();
    }

    qv::TSchedule& filter() { return *config->Schedule; }

    // Security on, logged in as an ordinary user.
    void logInAs(const QString& login) {
        config->Secure = std::make_shared<qv::TSecure>();
        config->Secure->Enabled = true;
        config->Secure->LoginID = login;
        config->IsAdministrator = false;
    }

    // Runs `drive` on the next modal dialog once it shows.
    template <class F> static void whenModal(F drive) {
        // The zero timer fires when an event loop next runs, which is the dialog's own. Call this
        // before the command that opens the dialog, because that command does not return until the
        // dialog closes.
        QTimer::singleShot(0, [drive] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) {
                ADD_FAILURE() << "no modal dialog";
                return;
            }
            drive(w);
        });
    }

    ConfigScope config;
    TempFolder folder;
    std::unique_ptr<qv::TDM> dm;
};

} // namespace qvtest
