// Opening tables: the "Error" box, and repair of damaged files.
#include "core/datastore/ddl.h"
#include "testengine.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/repair.h"
#include "dsfixture.h"
#include "scriptedprompter.h"

#include <QFile>

using namespace qv;
using qvtest::DataFolderTest;

TEST_F(DataFolderTest, OpenTableSaysWhetherItOpened) {
    qvtest::PrompterScope p;
    EXPECT_TRUE(dm->OpenTable(dm->tblRooms));
    EXPECT_TRUE(dm->tblRooms.active());
    EXPECT_FALSE(dm->OpenTable(dm->tblRooms));
    EXPECT_TRUE(p->boxes().isEmpty());
}

TEST_F(DataFolderTest, OpenTableShowsWhatCannotBeOpened) {
    qvtest::PrompterScope p;
    DropTable(dm->DB, "Holidays");
    EXPECT_TRUE(dm->OpenTable(dm->tblHolidays)); // it was closed
    EXPECT_FALSE(dm->tblHolidays.active());
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].caption, "Error");
    EXPECT_TRUE(p->boxes()[0].text.contains("Holidays"));

    p->clear();
    dm->DB.disconnect();
    dm->OpenTable(dm->tblRooms);
    EXPECT_FALSE(dm->tblRooms.active());
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].caption, "Error");
    // Lookups on a table that cannot be opened give their value for a missing row.
    p->clear();
    EXPECT_EQ(dm->InstructorName("x"), "");
    EXPECT_EQ(dm->ClassTypeColor("x"), -1);
    EXPECT_EQ(p->boxes().size(), 2);
}

namespace {

// Overwrites one page of the database file with garbage.
void damagePage(const QString& file, qint64 page, int pageSize) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((page - 1) * pageSize));
    f.write(QByteArray(pageSize, char(0xff)));
}

} // namespace

TEST_F(DataFolderTest, ADamagedIndexIsRebuiltWithoutAMessage) {
    QV_FILE_ENGINE_ONLY();
    for (const char* c : {"A", "B", "C"})
        addClass(c);
    const qint64 root =
        dm->DB.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Classes:'").toLongLong();
    const int pageSize = dm->DB.scalar("PRAGMA page_size").toInt();
    dm.reset();
    damagePage(folder.file("Quorvin.db"), root, pageSize);

    qvtest::PrompterScope p;
    dm = std::make_unique<TDM>();
    dm->connectTo(folder.path());
    EXPECT_TRUE(dm->OpenTable(dm->tblClasses));
    ASSERT_TRUE(dm->tblClasses.active());
    EXPECT_TRUE(p->boxes().isEmpty());
    EXPECT_EQ(dm->tblClasses.recordCount(), 3);
    EXPECT_TRUE(dm->tblClasses.findKey({"B"}));
    EXPECT_EQ(CheckTable(dm->DB, "Classes"), QStringList{"ok"});
    EXPECT_EQ(dm->DB.scalar("PRAGMA integrity_check").toString(), "ok"); // the space was reclaimed
    EXPECT_THROW(addClass("B"), EngineError);                            // the unique index is back
}

TEST_F(DataFolderTest, DamagedRowsAreReportedToTheCaller) {
    QV_FILE_ENGINE_ONLY();
    for (const char* c : {"A", "B", "C"})
        addClass(c);
    const qint64 root =
        dm->DB.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Classes'").toLongLong();
    const int pageSize = dm->DB.scalar("PRAGMA page_size").toInt();
    dm.reset();
    damagePage(folder.file("Quorvin.db"), root, pageSize);

    qvtest::PrompterScope p;
    dm = std::make_unique<TDM>();
    dm->connectTo(folder.path());
    try {
        dm->OpenTable(dm->tblClasses);
        FAIL() << "opened";
    } catch (const EngineError& e) {
        EXPECT_TRUE(isRepairCode(e.code())) << e.code();
        EXPECT_TRUE(e.message().contains("Classes"));
    }
    EXPECT_FALSE(dm->tblClasses.active());
    EXPECT_TRUE(p->boxes().isEmpty());
    // The indexes were left alone and the other tables still work.
    EXPECT_EQ(
        dm->DB.scalar("SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = 'Classes' AND type = 'index'")
            .toInt(),
        10);
    EXPECT_TRUE(dm->OpenTable(dm->tblRooms));
    EXPECT_TRUE(dm->tblRooms.active());
}
