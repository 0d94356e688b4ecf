#pragma once

// The demo school as it is built in memory before one transaction writes it.

#include "core/common/display.h"
#include "core/demo/demoschool.h"
#include "core/scheduling/classslot.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace qv {
class TDatabase;
}

namespace qv::demo {

// One availability window: days (bit per day, Su = bit 0; 0 = every day) and a time window in
// minutes (fromMin < 0: all day).
struct AvailRow {
    quint8 days = 0;
    int fromMin = -1;
    int toMin = -1;
};
// Whether the windows cover a class on every one of its days, as the availability test reads them.
bool Covers(const std::vector<AvailRow>& rows, const ClassSlot& cls);
QString DaysText(quint8 mask);

struct Address {
    QString phone;
    QString street;
    QString city;
    QString state;
    QString postalCode;
};

struct Room {
    QString id;
    QString description;
    QString type;
    QString building;
    int capacity = 0;
    std::vector<AvailRow> avail;
};

struct Instructor {
    QString id;
    QString name;
    int department = 0;
    Address address;
    QString email;
    QString notes;
    QString classifications;
    QStringList qualifications;
    int priority = 0;
    int maxClasses = 0;
    std::vector<AvailRow> avail;
    int classCount = 0;
};

struct Group {
    QString key;
    int grade = 0;
    int capacity = 30;
    int priority = 0;
    int color = -1;
};

struct Completed {
    int course;
    QDate date;
};

struct Student {
    QString id;
    QString name;
    bool female = false;
    int grade = 9;
    QString group;
    Address address;
    QString phone2;
    QString classifications;
    QString notes;
    QDate birthDate;
    QDate startDate;
    int color = -1;
    std::vector<Completed> completed; // prerequisites met and transcript rows
    std::vector<AvailRow> avail;
};

struct Class {
    ClassSlot slot; // key, type, term, room, instructor, days, times, dates
    int course = 0;
    int term = -1; // index into the terms; -1 for a workshop bound by dates
    int room = -1;
    int instructor = -1;
    int capacity = 0;
    QString description;
    QString notes;
    QString email;
    QString building;
    QString roomType;
    int color = -1;
    int creditHours = 0;
    bool required = true;
    QDate startDate;
    QDate endDate;
    std::vector<int> students; // enrolled, in enrollment order
};

struct Enrollment {
    int student;
    int cls;
    bool paid;
};

struct Attendance {
    int student;
    QDate date;
    int cls;
    bool present;
    bool partial;
    QString note;
};

struct Grade {
    int student;
    int cls;
    QDate date;
    double percent;
    QString letter;
    QString note;
};

struct Invoice {
    int student;
    int term;
    double amount;
    QDate invoiceDate;
    QDate payDate; // invalid while unpaid
    int paymentType;
    QString authorization;
};

struct Waiting {
    int student;
    int course;
    QDateTime requested;
};

struct Note {
    int student;
    QDate date;
    QString text;
};

struct Requirement {
    int course;
    int count;
    QString roomType;
    QString days;
    int durationMinutes;
};

struct School {
    DemoSize size = DemoSize::Small;
    DemoSizeSpec spec{};
    int terms = 1;
    int buildings = 1;
    std::vector<Room> rooms;
    std::vector<Instructor> instructors;
    std::vector<Group> groups;
    std::vector<Student> students;
    std::vector<Class> classes;
    std::vector<Enrollment> enrollments;
    std::vector<Attendance> attendance;
    std::vector<Grade> grades;
    std::vector<Invoice> invoices;
    std::vector<Waiting> waiting;
    std::vector<Note> discipline;
    std::vector<Note> health;
    std::vector<Requirement> requirements;
};

// Builds the whole school from the size and seed; pure computation, no database.
School BuildSchool(DemoSize size, quint64 seed, Progress* progress);

// Writes the school into a blank data folder's database in one transaction; returns rows per table.
DemoSchoolCounts WriteSchool(TDatabase& db, const School& school, Progress* progress);

// Colours as stored: the Windows BGR value of an 0xRRGGBB colour.
inline int Bgr(quint32 rgb) {
    return int(BgrFromColor(QColor::fromRgb(QRgb(rgb))));
}

} // namespace qv::demo
