#include "core/demo/demoschool.h"

#include "core/reports/starterreports.h"

#include "core/common/progress.h"
#include "core/datastore/database.h"
#include "core/datastore/ddl.h"
#include "core/datastore/dbserver.h"
#include "core/datastore/datafolder.h"
#include "core/demo/demobuild_p.h"
#include "core/demo/demomodel.h"
#include "core/reports/starterreports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace qv {

DemoSizeSpec DemoSizeSpecOf(DemoSize size) {
    switch (size) {
    case DemoSize::Small:
        return {1, 2, 10, 15, 200, 60, 800};
    case DemoSize::Medium:
        return {2, 3, 40, 60, 1500, 500, 9000};
    case DemoSize::Large:
        return {2, 5, 120, 200, 5000, 2000, 30000};
    case DemoSize::XLarge:
        return {2, 12, 700, 1000, 50000, 10000, 200000};
    }
    return {};
}

QStringList DemoSizeNames() {
    return {QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large"),
            QStringLiteral("xlarge")};
}

QString DemoSizeName(DemoSize size) {
    return DemoSizeNames().value(int(size));
}

bool ParseDemoSize(const QString& name, DemoSize* size) {
    const int i = DemoSizeNames().indexOf(name.trimmed().toLower());
    if (i < 0) return false;
    if (size) *size = DemoSize(i);
    return true;
}

int DemoSchoolCounts::rows(const QString& table) const {
    for (const auto& t : tables)
        if (t.first == table) return t.second;
    return 0;
}

namespace {

// The school is built in a hidden folder beside its place and moved in once it is complete.
const QString BuildFolderPattern = QStringLiteral(".quorvin-demo-build-*");

// Refuses a folder that holds anything. Returns the topmost folder of the path that is yet to be
// made ("" when the folder exists), so that a failure can take away what it made.
QString CheckFolder(const QString& folder) {
    const QString shown = QDir::toNativeSeparators(folder);
    if (folder.trimmed().isEmpty())
        throw DemoError(QStringLiteral("No folder was given for the demo school."));
    const QFileInfo info(folder);
    if (!info.exists()) {
        QString path = QDir(folder).absolutePath();
        QString topmost = path;
        while (true) {
            const QString parent = QFileInfo(path).path();
            if (parent == path || QFileInfo::exists(parent)) break;
            topmost = path = parent;
        }
        return topmost;
    }
    if (!info.isDir()) throw DemoError(QStringLiteral("%1 is a file, not a folder.").arg(shown));
    // What a demo run that was killed left behind is not the user's: clear it.
    for (const QString& stale : QDir(folder).entryList({BuildFolderPattern}, QDir::Dirs | QDir::Hidden))
        QDir(QDir(folder).filePath(stale)).removeRecursively();
    if (HasDataFiles(folder))
        throw DemoError(
            QStringLiteral("%1 already holds a data folder; the demo school needs a new or empty folder.")
                .arg(shown));
    if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        throw DemoError(
            QStringLiteral("%1 is not empty; the demo school needs a new or empty folder.").arg(shown));
    return {};
}

// The wish list for trying the bulk scheduler: Reports/wishes.csv, made with its own random stream.
void writeWishes(const QString& dir, const demo::School& school, DemoSize size, quint64 seed) {
    const QString reports = dir + QStringLiteral("Reports/");
    QDir().mkpath(reports);
    DemoRandom rng(seed * 4 + quint64(size) + 0x5715);
    QSaveFile f(reports + DemoWishListName);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(demo::WishLines(school, rng).join(QLatin1Char('\n')).toUtf8() + '\n');
        if (f.commit()) return;
    }
    throw DemoError(
        QStringLiteral("The demo school is in place, but its wish list %1 could not be written: %2")
            .arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
}

} // namespace

DemoSchoolCounts GenerateDemoSchool(const QString& folder, DemoSize size, quint64 seed, Progress* progress) {
    const QString madeFrom = CheckFolder(folder);
    NullProgress none;
    Progress* p = progress ? progress : &none;
    p->setRange(0, 6 + 22);
    p->setValue(0);
    const demo::School school = demo::BuildSchool(size, seed, p);
    if (p->cancelled()) throw DemoError(QStringLiteral("The demo school was cancelled."));

    const QString dir = QDir(folder).absolutePath() + QLatin1Char('/');
    try {
        if (!QDir().mkpath(dir))
            throw DemoError(
                QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(dir)));
        // A run killed half-way must not leave what looks like a valid empty school: the
        // database gets its name in the data folder only after the commit.
        QTemporaryDir build(dir + BuildFolderPattern.chopped(1) + QStringLiteral("XXXXXX"));
        if (!build.isValid())
            throw DemoError(QStringLiteral("No working folder could be made in %1: %2")
                                .arg(QDir::toNativeSeparators(dir), build.errorString()));
        const QString work = build.path() + QLatin1Char('/');
        DemoSchoolCounts counts;
        {
            // Always a database file, whatever engine the folder is moved to later (quorvin migrate).
            TDatabase db;
            db.setDirectory(work);
            ConnectFolderFile(db, true);
            CreateMissingTables(db);
            // A bigger page cache keeps the indexes of the large tables in memory while they fill.
            for (const QString& st : db.dialect().bulkLoadStatements())
                db.execDirect(st);
            TransactionGuard tx(db);
            counts = demo::WriteSchool(db, school, p);
            tx.commit();
            db.execDirect(db.dialect().analyzeStatement());
            db.disconnect();
        }
        // Renaming never replaces a file that appeared meanwhile.
        if (!QFile::rename(work + TDatabase::databaseFileName(), dir + TDatabase::databaseFileName()))
            throw DemoError(QStringLiteral("The demo school could not be moved into %1.")
                                .arg(QDir::toNativeSeparators(dir)));
        writeWishes(dir, school, size, seed);
        if (const QString why = InstallStarterReports(dir + QStringLiteral("Reports/")); !why.isEmpty())
            throw DemoError(QStringLiteral("The demo school is in place, but ") + why);
        p->setValue(p->maximum());
        return counts;
    } catch (...) {
        // Leave the folder as it was: empty, or not there at all.
        if (!madeFrom.isEmpty())
            for (QString d = QDir(dir).absolutePath(); d.startsWith(madeFrom); d = QFileInfo(d).path())
                if (!QDir().rmdir(d)) break;
        throw;
    }
}

} // namespace qv
