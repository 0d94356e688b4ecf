// The data manager's menus. The tools of the File, Search and Records menus stay disabled until
// their commands are connected (setToolAvailable).
#include "ui/datamanager/fTables.h"

#include "core/common/shell.h"
#include "ui/common/help.h"

#include <QAction>
#include <QMenuBar>

namespace {

// The menu owns the action; the returned pointer is what later code connects and enables. An
// ampersand in the caption marks the access key, so captions in one menu need different letters:
// Edit SQL File takes "d" because Export already has "E". Without keys no shortcut is set.
QAction* item(QMenu* menu, const char* name, const char* caption, const QKeySequence& keys = {}) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) a->setShortcut(keys);
    return a;
}

} // namespace

// Fills the action members that connectSqlTools and connectTools connect and enable, so it has to
// run before either of them. Just four actions get their handler here: Close1, InsertRecord1,
// DataViews1 and DBEngineManual1. The object names equal the member names, which lets an action be
// found by name.
void TfrmTables::buildMenus() {
    QMenu* file = MainMenu1->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    Exporttocsv1 = item(file, "Exporttocsv1", "&Export to CSV");
    ImportCSVFile1 = item(file, "ImportCSVFile1", "I&mport CSV File");
    file->addSeparator();
    NewSQLFile1 = item(file, "NewSQLFile1", "&New SQL File");
    EditSQLFile1 = item(file, "EditSQLFile1", "E&dit SQL File");
    OpenSQLFile1 = item(file, "OpenSQLFile1", "&Open SQL File");
    ExecuteSQLFile1 = item(file, "ExecuteSQLFile1", "Execute SQL File");
    file->addSeparator();
    ReindexTable1 = item(file, "ReindexTable1", "&Re-index Table");
    file->addSeparator();
    Close1 = item(file, "Close1", "&Close");
    // Closes through the dialog's own reject, the same slot the Escape key reaches, so both ways
    // out behave alike.
    connect(Close1, &QAction::triggered, this, &QDialog::reject);

    QMenu* search = MainMenu1->addMenu(QStringLiteral("&Search"));
    search->setObjectName(QStringLiteral("Search1"));
    Find1 = item(search, "Find1", "&Find", QKeySequence(Qt::CTRL | Qt::Key_F));
    Replace1 = item(search, "Replace1", "&Replace");

    QMenu* records = MainMenu1->addMenu(QStringLiteral("&Records"));
    records->setObjectName(QStringLiteral("Records1"));
    Copy1 = item(records, "Copy1", "&Copy");
    Paste1 = item(records, "Paste1", "&Paste");
    Cut1 = item(records, "Cut1", "Cu&t");
    records->addSeparator();
    InsertRecord1 = item(records, "InsertRecord1", "&Insert Record", QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(InsertRecord1, &QAction::triggered, this, &TfrmTables::InsertRecord1Click);
    // Ctrl+D belongs to the deletion of the selected records; Delete All Records below has no
    // shortcut and is reached through the menu.
    DeleteSelectedRecords1 = item(records, "DeleteSelectedRecords1", "&Delete Selected Records",
                                  QKeySequence(Qt::CTRL | Qt::Key_D));
    DeleteAllRecords1 = item(records, "DeleteAllRecords1", "Delete &All Records");
    records->addSeparator();
    BackupData1 = item(records, "BackupData1", "&Backup Data");
    RestoreData1 = item(records, "RestoreData1", "&Restore Data");
    ExploreBackupFolder1 = item(records, "ExploreBackupFolder1", "E&xplore Backup Folder");
    EmailDataBackup1 = item(records, "EmailDataBackup1", "&Email Data Backup");

    QMenu* help = MainMenu1->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    DataViews1 = item(help, "DataViews1", "&Data Views");
    // The lambda captures nothing; passing this as the context object ends the connection when the
    // window is destroyed.
    connect(DataViews1, &QAction::triggered, this, [] { qv::ShowHelpContext(qv::HelpDataViews); });
    DBEngineManual1 = item(help, "DBEngineManual1", "DB &Engine Manual");
    // The engine here is SQLite; its manual is its documentation site.
    connect(DBEngineManual1, &QAction::triggered, this,
            [] { qv::OpenUrl(QStringLiteral("https://www.sqlite.org/docs.html"), false); });
}
