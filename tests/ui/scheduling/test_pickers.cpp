/*
 * Checks the day picker and the list picker through their widgets. Dialogs built directly show
 * which entries start selected, while the Pick functions are run with simulated clicks to see what
 * they return. Those functions do not return until their dialog closes, so each such test first
 * queues a zero-delay timer whose callback finds the active modal dialog, clicks in it and closes
 * it.
 */
#include "filterschool.h"
#include "ui/scheduling/fDaySelect.h"
#include "ui/scheduling/fSelector.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {

QStringList selected(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) out << list->item(i)->text();
    return out;
}

// The text must match exactly one row, otherwise the helper returns without clicking.
// visualItemRect gives viewport coordinates, which is why the click goes to the viewport and not
// to the list itself.
void clickItem(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

using Pickers = qvtest::FilterSchool;

} // namespace

// Day codes are found with or without separators, but case counts, so "mo" selects nothing. The
// result follows list order, not text order: "Fr,Mo" comes back as "Mo,Fr".
TEST(DaySelect, PreselectsTheDaysTheTextHolds) {
    const struct {
        const char* days;
        QStringList shown;
        QString result;
    } cases[] = {
        {"MoWe", {"Mo", "We"}, "Mo,We"},
        {"Fr,Mo", {"Mo", "Fr"}, "Mo,Fr"},
        {"Tu Th", {"Tu", "Th"}, "Tu,Th"},
        {"", {}, ""},
        {"mo", {}, ""},
    };
    for (const auto& c : cases) {
        TfrmDaySelect d(c.days);
        EXPECT_EQ(d.windowTitle(), "Day select");
        EXPECT_EQ(d.lboxDays->count(), 7);
        EXPECT_EQ(selected(d.lboxDays), c.shown) << c.days;
        EXPECT_EQ(d.days(), c.result) << c.days;
    }
}

TEST(DaySelect, PickDaysReturnsTheChoiceOrTheTextOnCancel) {
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TfrmDaySelect*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        clickItem(d->lboxDays, "Mo"); // off
        clickItem(d->lboxDays, "Sa"); // on
        d->btnOK->click();
    });
    // Clicks toggle single rows: Mo goes off, Sa goes on, and the preselected We stays.
    EXPECT_EQ(PickDays("Mo,We"), "We,Sa");
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TfrmDaySelect*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        clickItem(d->lboxDays, "Fr");
        d->btnCancel->click();
    });
    // Cancel gives back the text as it came in, without the comma that OK would put between the
    // days.
    EXPECT_EQ(PickDays("MoWe"), "MoWe");
}

// Whole fields are compared, with case respected and outer spaces dropped. "Math,Bio" selects Bio
// alone, because the list has just "math" and "Math, Adv"; quotes keep the comma of the latter
// inside one field.
TEST(Selector, PreselectsExactFieldsOfTheList) {
    const QStringList items{"Art", "Art Design", "Bio", "Math, Adv", "math"};
    const struct {
        const char* current;
        QStringList shown;
    } cases[] = {
        {"Math,Bio", {"Bio"}},
        {" Art Design , Bio", {"Art Design", "Bio"}},
        {"\"Math, Adv\",Art", {"Art", "Math, Adv"}},
        {"Ar", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        TfrmSelector d(items, c.current);
        EXPECT_EQ(d.windowTitle(), "Selector");
        EXPECT_EQ(selected(d.lbSelections), c.shown) << c.current;
    }
}

TEST_F(Pickers, PickClassTypesListsTheTableAndReturnsTheChoice) {
    // Inserted out of order, so that Art in the first row below shows the list is sorted.
    for (const char* t : {"Math", "Art", "Bio"})
        dm->DB.exec("INSERT INTO ClassTypes (ClassType) VALUES (?)", {t});
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TfrmSelector*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->lbSelections->count(), 3);
        EXPECT_EQ(d->lbSelections->item(0)->text(), "Art");
        EXPECT_EQ(selected(d->lbSelections), QStringList{"Math"});
        clickItem(d->lbSelections, "Bio");
        d->btnOK->click();
    });
    // Bio joins the preselected Math, and list order puts it first although it was clicked last.
    EXPECT_EQ(PickClassTypes("Math"), "Bio,Math");
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TfrmSelector*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        clickItem(d->lbSelections, "Art");
        d->btnCancel->click();
    });
    // Zoo is not in the table, yet Cancel keeps it.
    EXPECT_EQ(PickClassTypes("Math, Zoo"), "Math, Zoo");
}
