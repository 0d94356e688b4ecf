/*
 * Gives each test its own data folder and an open database on it, with helpers that insert rows by
 * plain SQL. SetUp() makes the folder's database before connecting to it, and TearDown() closes
 * the connection while the folder still exists. Optional arguments pass through opt() or color(),
 * which turn "not given" into NULL.
 */
#pragma once

#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "qtprinters.h"
#include "tempfolder.h"

#include <QTime>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace qvtest {

// A blank data folder with a few rows written straight into its tables.
class SchoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        qv::CreateBlankDataFolder(folder.path());
        db = std::make_unique<qv::TDatabase>();
        db->setDirectory(folder.path());
        db->connect();
    }
    void TearDown() override { db.reset(); }

    // An empty text is stored as NULL, so these helpers cannot write an empty string into an
    // optional column.
    static QVariant opt(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }
    // Zero is a real colour value and is stored; only negative numbers mean NULL.
    static QVariant color(qint64 c) { return c < 0 ? QVariant() : QVariant(c); }

    void addTime(const QString& start, const QString& end, const QString& day = {}, bool isBreak = false,
                 const QString& description = {}) {
        // Times come in as "hh:mm" and get their seconds here: "09:00" is stored as "09:00:00". A
        // caller that passes seconds would end up with "09:00:00:00".
        db->exec("INSERT INTO ClassTimes (StartTime, EndTime, Day, Break, Description) VALUES (?,?,?,?,?)",
                 {start + ":00", end + ":00", opt(day), isBreak ? 1 : 0, opt(description)});
    }
    // Class with its times ("hh:mm"); color < 0 leaves Color empty.
    void addClass(const QString& cls, const QString& days, const QString& start, const QString& end,
                  const QString& room = {}, qint64 c = -1, const QString& type = {},
                  const QString& description = {}, const QString& notes = {}, int capacity = 20,
                  const QString& term = {}, const QString& instructor = {}) {
        db->exec("INSERT INTO Classes (Class, Days, StartTime, EndTime, Room, Color, ClassType, Description, "
                 "Notes, Capacity, Term, Instructor) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                 {cls, days, start + ":00", end + ":00", opt(room), color(c), opt(type), opt(description),
                  opt(notes), capacity, opt(term), opt(instructor)});
    }
    // Changes a class that addClass() has already inserted; with an unknown name the UPDATE
    // matches no row and nothing is reported.
    void setClassDates(const QString& cls, const QString& startDate, const QString& endDate) {
        db->exec("UPDATE Classes SET StartDate = ?, EndDate = ? WHERE Class = ?", {startDate, endDate, cls});
    }
    void addType(const QString& type, qint64 c = -1) {
        db->exec("INSERT INTO ClassTypes (ClassType, Color) VALUES (?,?)", {type, color(c)});
    }
    void addStudent(const QString& id, const QString& name = {}, qint64 c = -1) {
        db->exec("INSERT INTO Students (StudentID, Name, Color) VALUES (?,?,?)", {id, opt(name), color(c)});
    }
    void addGroup(const QString& group, qint64 c = -1) {
        // GROUP is a reserved word in SQL, so the column name must stay quoted.
        db->exec("INSERT INTO Groups (\"Group\", Color) VALUES (?,?)", {group, color(c)});
    }
    void enroll(const QString& student, const QString& cls, bool tentative = false) {
        db->exec("INSERT INTO StudentClasses (StudentID, Class, Tentative) VALUES (?,?,?)",
                 {student, opt(cls), tentative ? 1 : 0});
    }

    // Declared before db, so it is destroyed after it, and the folder outlives the connection even
    // without TearDown().
    TempFolder folder;
    std::unique_ptr<qv::TDatabase> db;
};

} // namespace qvtest
