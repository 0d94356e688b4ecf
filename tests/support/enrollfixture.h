#pragma once

#include "configscope.h"
#include "testengine.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/enrollment/enrollhooks.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace qvtest {

struct ClassRow {
    QString key{};
    QString type = QStringLiteral("T");
    QString term{};
    QString days = QStringLiteral("Mo");
    QString start = QStringLiteral("09:00:00");
    QString end = QStringLiteral("10:00:00");
    int capacity = 10;
    QString security{};
    QString startDate{};
    QString endDate{};
    QString email{};
};

struct Enrollment {
    QString cls;
    bool paid;
    bool tentative;
    bool operator==(const Enrollment&) const = default;
};

inline void PrintTo(const Enrollment& e, std::ostream* os) {
    *os << e.cls.toStdString() << (e.paid ? " paid" : "") << (e.tentative ? " tentative" : "");
}

// A configuration and a blank data folder with a data module, plus terse ways to fill it.
// Enrollment hooks are cleared for each test.
class EnrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Making the schema takes a while; every test starts from a copy of one blank database.
        if (ServerEngine()) {
            // A server's blank database is a copy of its template already.
            qv::CreateBlankDataFolder(cfg->DataPath);
        } else {
            static TempFolder blank;
            static const bool made = (qv::CreateBlankDataFolder(blank.path()), true);
            Q_UNUSED(made);
            QFile::copy(qv::DatabaseFileIn(blank.path()), cfg->DataPath + qv::TDatabase::databaseFileName());
        }
        dm = std::make_unique<qv::TDM>();
        dm->connectTo(cfg->DataPath);
        // A throw-away database need not wait for the disk on every commit.
        if (!ServerEngine()) dm->DB.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        qv::EnrollmentHooks::get() = {};
    }
    void TearDown() override {
        qv::EnrollmentHooks::get() = {};
        dm.reset();
    }

    void sql(const QString& statement, const QVariantList& binds = {}) { dm->DB.exec(statement, binds); }

    void addClass(const ClassRow& c) {
        sql("INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Capacity, Security, "
            "StartDate, EndDate, Email) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
            {c.key, c.type, c.term, c.days, c.start, c.end, c.capacity, c.security, c.startDate, c.endDate,
             c.email});
    }
    void addType(const QString& type, const QString& preReqs = {}, const QVariant& grade = {}) {
        sql("INSERT INTO ClassTypes (ClassType, PreReqs, Grade) VALUES (?,?,?)", {type, preReqs, grade});
    }
    void addStudent(const QString& id, const QVariant& grade = {}) {
        sql("INSERT INTO Students (StudentID, Grade) VALUES (?,?)", {id, grade});
    }
    void addGroup(const QString& group, const QVariant& grade = {}) {
        sql("INSERT INTO \"Groups\" (\"Group\", Grade) VALUES (?,?)", {group, grade});
    }
    void enroll(const QString& student, const QString& cls, bool paid = false, bool tentative = false) {
        sql("INSERT INTO StudentClasses (StudentID, Class, Paid, Tentative) VALUES (?,?,?,?)",
            {student, cls, paid, tentative});
    }
    void addPreReq(const QString& student, const QString& type) {
        sql("INSERT INTO StudentPreReqs (StudentID, Class) VALUES (?,?)", {student, type});
    }
    // An availability window of a student for every day.
    void addAvailability(const QString& student, const QString& from, const QString& to) {
        sql("INSERT INTO Availability (EntityID, EntityType, TimeFrom, TimeTo) VALUES (?, 2, ?, ?)",
            {student, from, to});
    }
    void addWaiting(const QString& student, const QString& type) {
        sql("INSERT INTO WaitingList (StudentID, ClassType) VALUES (?,?)", {student, type});
    }
    // Fills `count` places of a class with other students.
    void fill(const QString& cls, int count) {
        for (int i = 0; i < count; ++i)
            enroll(QStringLiteral("other%1").arg(i), cls);
    }

    QList<Enrollment> rows(const QString& student) {
        QList<Enrollment> out;
        QSqlQuery& q =
            dm->DB.prepared("SELECT Class, Paid, Tentative FROM StudentClasses WHERE StudentID = ? "
                            "ORDER BY Class");
        dm->DB.run(q, {student});
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toInt() != 0, q.value(2).toInt() != 0});
        q.finish();
        return out;
    }
    // Every enrollment as "student:class", blank-separated, in key order.
    QString allRows() {
        QStringList out;
        for (const QVariant& v :
             dm->DB.column("SELECT StudentID || ':' || Class FROM StudentClasses ORDER BY StudentID, Class"))
            out << v.toString();
        return out.join(' ');
    }
    QStringList waiting(const QString& student) {
        QStringList out;
        for (const QVariant& v : dm->DB.column(
                 "SELECT ClassType FROM WaitingList WHERE StudentID = ? ORDER BY ClassType", {student}))
            out << v.toString();
        return out;
    }

    // An ordinary user (security on, not the administrator).
    void ordinaryUser(bool tentative = false) {
        cfg->IsAdministrator = false;
        cfg->TentativeUserScheduling = tentative;
    }

    ConfigScope cfg;
    std::unique_ptr<qv::TDM> dm;
};

} // namespace qvtest
