/*
 * Tests the search for students by class and classification, through the dialog, the finder and
 * the two commands. A search fills a shared finder, and FindNextStudent then steps through its
 * hits, writing one student's expression into the schedule filter at a time. When the hits run
 * out, a warning is shown and the filter stays as it was.
 */
#include "filterschool.h"
#include "ui/scheduling/fFind.h"
#include "core/scheduling/studentfinder.h"
#include "scriptedprompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {

class FindStudentTest : public qvtest::FilterSchool {
protected:
    void SetUp() override {
        FilterSchool::SetUp();
        // The finder outlives a single test, so hits from an earlier one have to be cleared.
        studentFinder().clear();
    }
    // Runs Find Next until the no-more warning; the students it put into the filter.
    QStringList walk(qvtest::ScriptedPrompter& prompts) {
        QStringList seen;
        // The limit of 20 steps keeps a search that never ends from hanging the test.
        for (int guard = 0; guard < 20 && FindNextStudent(); ++guard)
            seen << filter().Filter;
        // With no messages the index is -1, for which value() returns an empty string, so the
        // check fails without a crash.
        EXPECT_EQ(prompts.texts().value(prompts.texts().size() - 1),
                  "No more Students match search criteria.");
        return seen;
    }
};

} // namespace

TEST_F(FindStudentTest, BothBoxesEmptyFindsEveryStudentOneAfterAnother) {
    qvtest::PrompterScope prompts;
    filter().RoomFilter = "R1";
    filter().Filter = "Room = 'R1'";
    TfrmFind d(*dm, studentFinder());
    d.show();
    EXPECT_EQ(d.windowTitle(), "Find Student");
    EXPECT_EQ(d.lblClass->text(), "Class:");
    // Accepting the dialog does not move the filter: the walk below still starts at S1.
    QTest::mouseClick(d.btnFind, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(walk(*prompts), (QStringList{"StudentID = 'S1'", "StudentID = 'S2'", "StudentID = 'S3'"}));
    // Find Next changes the expression only.
    EXPECT_EQ(filter().RoomFilter, "R1");
    // The description comes from the room field, so it still names R1 while the expression already
    // selects a student.
    EXPECT_EQ(filter().Description(), "Room: R1 ");
    EXPECT_EQ(filter().Filter, "StudentID = 'S3'");
}

TEST_F(FindStudentTest, ClassAndClassificationNarrowTheSearch) {
    // S1 now matches "a" twice, through Math and Art, which the count at the end depends on.
    dm->DB.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'Art')");
    const struct {
        const char* cls;
        const char* classification;
        QStringList found;
    } cases[] = {
        {"a", "", {"S1", "S2", "S3"}}, {"th", "", {"S1", "S3"}}, {"", "sen", {"S2"}},
        {"Math", "jun", {"S1", "S3"}}, {"Bio", "sen", {}},
    };
    for (const auto& c : cases) {
        studentFinder().Find(*dm, c.cls, c.classification);
        QStringList found = studentFinder().found();
        found.removeDuplicates();
        EXPECT_EQ(found, c.found) << c.cls << "/" << c.classification;
    }
    // Math gives S1 and S3, Art gives S1 and S2: four hits for three students.
    EXPECT_EQ(studentFinder().Find(*dm, "a", ""), 4) << "a student comes once per matching class";
    EXPECT_EQ(studentFinder().found().count("S1"), 2);
}

TEST_F(FindStudentTest, NothingFoundKeepsTheDialogOpen) {
    qvtest::PrompterScope prompts;
    // The warning builds its plural from the configured word, so Pupil becomes Pupils.
    config->StudentTerm = "Pupil";
    TfrmFind d(*dm, studentFinder());
    d.show();
    QTest::keyClicks(d.edtClass, "Chemistry");
    QTest::mouseClick(d.btnFind, Qt::LeftButton);
    EXPECT_EQ(prompts->texts(), QStringList{"No more Pupils match search criteria."});
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(FindStudentTest, TheCommandFindsAndMovesToTheFirstStudent) {
    qvtest::PrompterScope prompts;
    // Queued first, because FindStudent() blocks until the dialog is closed.
    whenModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmFind*>(w);
        ASSERT_TRUE(d);
        d->edtClassification->setText("senior");
        d->btnFind->click();
    });
    EXPECT_TRUE(FindStudent());
    EXPECT_EQ(filter().Filter, "StudentID = 'S2'");
    // The result stays for Find Next until the next search.
    EXPECT_FALSE(FindNextStudent());
    EXPECT_EQ(prompts->texts(), QStringList{"No more Students match search criteria."});
    EXPECT_EQ(filter().Filter, "StudentID = 'S2'");
}

TEST_F(FindStudentTest, FindNextBeforeAnySearchWarns) {
    qvtest::PrompterScope prompts;
    EXPECT_FALSE(FindNextStudent());
    EXPECT_EQ(prompts->texts(), QStringList{"No more Students match search criteria."});
}

TEST_F(FindStudentTest, OrdinaryUsersMayNotSearch) {
    qvtest::PrompterScope prompts;
    logInAs("S1");
    // A word ending in s needs another plural: Class becomes Classes, not Classs.
    config->StudentTerm = "Class";
    EXPECT_FALSE(FindStudent());
    EXPECT_EQ(prompts->texts(), QStringList{"Only Administrators may search for Classes."});
}
