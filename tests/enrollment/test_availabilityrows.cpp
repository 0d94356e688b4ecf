// The rows behind the Manage Availability window: the order of the entry checks, saving over the
// row an edit started from, and deleting by key with null parts.
#include "dsfixture.h"
#include "core/common/conversionerror.h"
#include "core/datastore/engineerror.h"
#include "core/enrollment/availability.h"
#include "core/enrollment/availabilityrows.h"

using namespace qv;
using qvtest::DataFolderTest;

// Cases with more than one fault fix which message wins. "no entity comes first" also has its
// dates and times backwards, yet only the missing ID is reported; "dates backwards" also has
// backwards times, and the date message comes out. Reordering the checks would break these rows.
TEST(AvailabilityEntryProblem, ChecksInOrder) {
    const QDate jan(2024, 1, 10), feb(2024, 2, 10);
    const auto entry = [](const char* id, const char* from, const char* to, QDate dFrom, QDate dTo) {
        AvailabilityEntry e;
        e.entityID = QString::fromUtf8(id);
        e.timeFrom = QString::fromUtf8(from);
        e.timeTo = QString::fromUtf8(to);
        e.dateFrom = dFrom;
        e.dateTo = dTo;
        return e;
    };
    // An empty problem means the entry is accepted. Half-filled ranges differ by side: a lone From
    // date fails the order check because the null To date counts as day 0, while a lone To date
    // passes that check and gets the "must enter" message. In the last case 21:00 is after 10:00,
    // although the text "09:00 PM" sorts before "10:00 AM".
    const struct {
        const char* name;
        AvailabilityEntry e;
        const char* problem;
    } cases[] = {
        {"nothing limited", entry("I", "", "", {}, {}), ""},
        {"all filled", entry("I", "08:00", "12:00", jan, feb), ""},
        {"no entity comes first", entry("", "12:00", "08:00", feb, jan), "You must enter an ID."},
        {"dates backwards", entry("I", "12:00", "08:00", feb, jan),
         "Your To date cannot be earlier than your From date."},
        {"From date only reads as a To date of day 0", entry("I", "", "", jan, {}),
         "Your To date cannot be earlier than your From date."},
        {"times backwards", entry("I", "12:00", "08:00", {}, {}),
         "Your To time cannot be earlier than your From time."},
        {"same times are fine", entry("I", "08:00", "08:00", {}, {}), ""},
        {"From time only", entry("I", "08:00", "", {}, {}), "You must enter a From time and a To time."},
        {"To time only", entry("I", " ", "08:00", {}, {}), "You must enter a From time and a To time."},
        {"To date only", entry("I", "", "", {}, feb), "You must enter a From date and a To date."},
        {"12-hour times compare as times", entry("I", "09:00 PM", "10:00 AM", {}, {}),
         "Your To time cannot be earlier than your From time."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AvailabilityEntryProblem(c.e), QString::fromUtf8(c.problem));
    }
}

class AvailabilityRowsTest : public DataFolderTest {
protected:
    // Leaving out both dates gives an entry without a date range, which is stored with null
    // DateFrom and DateTo.
    static AvailabilityEntry entry(const QString& days, const QString& from, const QString& to,
                                   QDate dFrom = {}, QDate dTo = {}) {
        return AvailabilityEntry{"I1", EntityInstructor, days, from, to, dFrom, dTo};
    }
    // Counts the whole table, so the totals below hold only because each test starts with no
    // availability rows.
    int count() { return dm->DB.scalar("SELECT COUNT(*) FROM Availability").toInt(); }
};

TEST_F(AvailabilityRowsTest, NewRowsStoreBlanksAsNull) {
    // Passing std::nullopt as the key saves a new row; passing a key rewrites the row that key
    // names.
    SaveAvailabilityEntry(*dm, entry("", "", ""), std::nullopt);
    SaveAvailabilityEntry(*dm, entry("Mo,We", "8:00", "12:30", QDate(2024, 1, 1), QDate(2024, 6, 30)),
                          std::nullopt);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(dm->DB
                  .scalar("SELECT COUNT(*) FROM Availability WHERE Days IS NULL AND TimeFrom IS NULL AND "
                          "TimeTo IS NULL AND DateFrom IS NULL AND DateTo IS NULL")
                  .toInt(),
              1);
    // In SQL a || with a NULL part gives NULL, so this one comparison also proves that all four
    // columns are filled. The typed "8:00" must come out as "08:00:00".
    EXPECT_EQ(
        dm->DB
            .scalar("SELECT TimeFrom || '-' || TimeTo || ' ' || DateFrom || '-' || DateTo FROM Availability "
                    "WHERE Days = 'Mo,We'")
            .toString(),
        "08:00:00-12:30:00 2024-01-01-2024-06-30");

    const QList<AvailabilityRow> rows = AvailabilityRowsOf(*dm, "I1", EntityInstructor);
    // An assertion that stops the test, since rows[1] is read next.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].days, "Mo,We");
    EXPECT_EQ(rows[1].timeTo, QTime(12, 30));
    // The entity type is part of the lookup: the same ID asked for as a room has no rows.
    EXPECT_TRUE(AvailabilityRowsOf(*dm, "I1", EntityRoom).isEmpty());
}

TEST_F(AvailabilityRowsTest, EditRewritesTheRowItStartedFromKeyIncluded) {
    SaveAvailabilityEntry(*dm, entry("Mo", "08:00", "12:00"), std::nullopt);
    SaveAvailabilityEntry(*dm, entry("Fr", "", ""), std::nullopt);
    // The key is ID, type, days, From time and From date; the To time and To date are not in it.
    // The typed "08:00" has to find the stored "08:00:00".
    const AvailabilityKey from{"I1", EntityInstructor, "Mo", "08:00", {}};
    SaveAvailabilityEntry(*dm, entry("Tu", "09:00", "11:00", QDate(2024, 1, 1), QDate(2024, 2, 1)), from);
    // Still two rows: the edit changed every part of Mo's key that was given a new value and left
    // no old row behind.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(dm->DB.scalar("SELECT TimeFrom FROM Availability WHERE Days = 'Tu'").toString(), "09:00:00");
    EXPECT_TRUE(dm->DB.scalar("SELECT 1 FROM Availability WHERE Days = 'Mo'").isNull());

    // A New that repeats a key overwrites that row.
    SaveAvailabilityEntry(*dm, entry("Fr", "", "", QDate(2024, 3, 1), QDate(2024, 3, 2)), std::nullopt);
    // This repeats the blank Fr row, not the dated one just saved, so the table holds Tu, Fr
    // without dates and Fr from 1 March. NULL = NULL is not true in SQL, so the overwrite needs a
    // match that treats null key parts as equal.
    SaveAvailabilityEntry(*dm, entry("Fr", "", ""), std::nullopt);
    EXPECT_EQ(count(), 3) << "Fr with a date range has another key";
    SaveAvailabilityEntry(*dm, entry("Fr", "", ""), std::nullopt);
    EXPECT_EQ(count(), 3);
}

TEST_F(AvailabilityRowsTest, EditOntoAnotherRowsKeyIsRefusedAndChangesNothing) {
    SaveAvailabilityEntry(*dm, entry("Mo", "", ""), std::nullopt);
    SaveAvailabilityEntry(*dm, entry("Tu", "", ""), std::nullopt);
    const AvailabilityKey tu{"I1", EntityInstructor, "Tu", "", {}};
    // A new entry with Mo's key would overwrite Mo, but an edit that started from Tu must not
    // swallow another row, so it throws.
    EXPECT_THROW(SaveAvailabilityEntry(*dm, entry("Mo", "", ""), tu), EngineError);
    EXPECT_EQ(dm->DB.column("SELECT Days FROM Availability ORDER BY Days"), (QVariantList{"Mo", "Tu"}));
    // The shared component is usable afterwards.
    SaveAvailabilityEntry(*dm, entry("We", "", ""), std::nullopt);
    EXPECT_EQ(count(), 3);
}

TEST_F(AvailabilityRowsTest, TextThatIsNotATimeOrTooLongStoresNothing) {
    // Caught by hand instead of with EXPECT_THROW because the message is checked too; FAIL covers
    // the case where nothing is thrown.
    try {
        SaveAvailabilityEntry(*dm, entry("Mo", "soon", "12:00"), std::nullopt);
        FAIL() << "saved";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.message(), "'soon' is not a valid time");
    }
    // Eight days make 23 characters, where a full week takes 20. The refusal is an EngineError,
    // not the ConversionError an unreadable time gives.
    EXPECT_THROW(SaveAvailabilityEntry(*dm, entry("Mo,Tu,We,Th,Fr,Sa,Su,Mo", "", ""), std::nullopt),
                 EngineError);
    EXPECT_EQ(count(), 0);
}

TEST_F(AvailabilityRowsTest, DeleteFindsTheRowByKeyWithNullParts) {
    SaveAvailabilityEntry(*dm, entry("", "", ""), std::nullopt);
    SaveAvailabilityEntry(*dm, entry("Mo", "08:00", "09:00"), std::nullopt);
    SaveAvailabilityEntry(*dm, entry("Mo", "", "", QDate(2024, 1, 1), QDate(2024, 1, 31)), std::nullopt);

    // Three misses: another From time, another entity type and a time that cannot be read. The
    // last one returns false like the others, where saving such a text throws.
    EXPECT_FALSE(DeleteAvailabilityRow(*dm, {"I1", EntityInstructor, "Mo", "10:00", {}}));
    EXPECT_FALSE(DeleteAvailabilityRow(*dm, {"I1", EntityRoom, "", "", {}}));
    EXPECT_FALSE(DeleteAvailabilityRow(*dm, {"I1", EntityInstructor, "Mo", "garbage", {}}));
    EXPECT_EQ(count(), 3);

    // Two rows have Mo as their days. The blank time with 1 January picks the dated one, and
    // "8:00" with a null date picks the other, so null parts must match only null columns.
    EXPECT_TRUE(DeleteAvailabilityRow(*dm, {"I1", EntityInstructor, "Mo", "", QDate(2024, 1, 1)}));
    EXPECT_TRUE(DeleteAvailabilityRow(*dm, {"I1", EntityInstructor, "Mo", "8:00", {}}));
    EXPECT_TRUE(DeleteAvailabilityRow(*dm, {"I1", EntityInstructor, "", "", {}}));
    EXPECT_EQ(count(), 0);
}
