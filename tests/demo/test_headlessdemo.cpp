/*
 * Runs the headless demo on a freshly generated small school and reads back the CSV timetables it
 * writes for one student and one room. A folder without a database must produce an error result
 * and stay uncreated.
 */
#include "core/demo/demoschool.h"
#include "core/demo/headlessdemo.h"
#include "tempfolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// A file that cannot be opened reads as an empty string, which then fails the content checks.
QString ReadAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(HeadlessDemo, WritesTheTimetablesOfOneStudentAndOneRoom) {
    qvtest::TempFolder tmp;
    GenerateDemoSchool(tmp.file("school"), DemoSize::Small, 3);
    // With no output folder given, the files go to Reports inside the data folder.
    const HeadlessDemoResult r = RunHeadlessDemo(tmp.file("school"), {});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.studentFile, tmp.file("school/Reports/student-") + r.student + "-" + r.term + ".csv");
    EXPECT_EQ(r.roomFile, tmp.file("school/Reports/room-") + r.room + "-" + r.term + ".csv");
    const QString student = ReadAll(r.studentFile), room = ReadAll(r.roomFile);
    EXPECT_TRUE(student.startsWith("\"\",\"\",\"Su\",\"Mo\"")) << student.left(80).toStdString();
    EXPECT_TRUE(student.contains("Rm: ")) << "no class in the student's timetable";
    EXPECT_TRUE(room.contains("Rm: " + r.room)) << room.toStdString();
    // Equal counts mean no "Rm: " label names a different room.
    EXPECT_EQ(room.count("Rm: "), room.count("Rm: " + r.room)); // every class shown is in that room

    // Another output folder, made when missing.
    const HeadlessDemoResult other = RunHeadlessDemo(tmp.file("school"), tmp.file("out/csv"));
    ASSERT_TRUE(other.ok) << other.error.toStdString();
    EXPECT_TRUE(QFile::exists(tmp.file("out/csv/") + QFileInfo(r.roomFile).fileName()));
}

TEST(HeadlessDemo, RefusesAFolderWithoutData) {
    qvtest::TempFolder tmp;
    const HeadlessDemoResult r = RunHeadlessDemo(tmp.file("nothing"), {});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.endsWith("is not a data folder: it holds no Quorvin.db")) << r.error.toStdString();
    // Refusing must not create the folder as a side effect.
    EXPECT_FALSE(QFile::exists(tmp.file("nothing")));
}

} // namespace
