#pragma once

// TfrmTables, "Data Manager": the administrator's editor for every table. The Detail page lists
// the tables and shows the chosen one in an editable grid; each form page edits one table with
// labelled controls. The navigator works on the table of the page shown. All record rules are
// the data module's; the window adds only the editing.
//
//   ShowDataManager(this);                              // the Tools command
//   ShowDataManager(this, "Classes", "MATH101");        // "Edit class": the Classes page, on it

#include <QDialog>
#include <QList>
#include <QSet>

class QAction;
class QFileDialog;
class QMenuBar;
class QScrollArea;
class QTabWidget;
class TDataSource;
class TDBGrid;
class TDBNavigator;
class TFindReplaceDialog;
class TFormPage;
class TQueryModel;
class QTableView;
class TRadioGroup;
namespace qv {
class TDM;
class TTable;
} // namespace qv

class TfrmTables : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTables(qv::TDM& dm, QWidget* parent = nullptr);
    ~TfrmTables() override;

    QMenuBar* MainMenu1 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tabDetail = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TDBGrid* DBGrid1 = nullptr;

    // &File
    QAction *Exporttocsv1 = nullptr, *ImportCSVFile1 = nullptr, *NewSQLFile1 = nullptr,
            *EditSQLFile1 = nullptr, *OpenSQLFile1 = nullptr, *ExecuteSQLFile1 = nullptr,
            *ReindexTable1 = nullptr, *Close1 = nullptr;
    // &Search
    QAction *Find1 = nullptr, *Replace1 = nullptr;
    // &Records
    QAction *Copy1 = nullptr, *Paste1 = nullptr, *Cut1 = nullptr, *InsertRecord1 = nullptr,
            *DeleteSelectedRecords1 = nullptr, *DeleteAllRecords1 = nullptr, *BackupData1 = nullptr,
            *RestoreData1 = nullptr, *ExploreBackupFolder1 = nullptr, *EmailDataBackup1 = nullptr;
    // &Help
    QAction *DataViews1 = nullptr, *DBEngineManual1 = nullptr;

    // The form page of a table (null when it has none) and the page index of a table's page.
    TFormPage* formPage(const QString& table) const;
    int pageIndexOf(const QString& table) const;
    // The data source the navigator works on now.
    TDataSource* currentSource() const;
    TDataSource* detailSource() const { return m_detail; }
    // The table of the list entry chosen on the Detail page (null for the SQL file entry).
    qv::TTable* detailTable() const;

    // Shows the page of a table (or its Detail entry when it has no page) with the table opened
    // on its primary index and, when the key is found, on that row.
    bool positionOn(const QString& table, const QString& key);

    // Tool commands that the window offers as soon as their tools are there.
    void setToolAvailable(QAction* action, bool available);

    // Dialogs of the backup tools (made on first use): the folder a backup goes to and the
    // archive to restore.
    QFileDialog* BackupFolderDialog();
    QFileDialog* RestoreDialog();
    // The save dialog of "&Export to CSV" (made on first use).
    QFileDialog* ExportDialog();
    // The open dialog of the SQL file commands (made for each choice; its title says what for).
    QFileDialog* SqlFileDialog();
    // The find or replace dialog while it is open (null otherwise).
    TFindReplaceDialog* findDialog() const { return m_findDialog; }
    // The read-only grid that shows the rows of an opened SQL file (the "SQL File" entry).
    QTableView* SqlGrid1 = nullptr;

protected:
    void done(int result) override;

private:
    void buildMenus();
    void connectTools();
    void BackupData1Click();
    void RestoreData1Click();
    void ExploreBackupFolder1Click();
    void EmailDataBackup1Click();
    void DeleteAllRecords1Click();
    // Row tools (fTablesEdit.cpp).
    void connectEditTools();
    bool postPending(TDataSource* source);
    void Copy1Click();
    void Cut1Click();
    void Paste1Click();
    void DeleteSelectedRecords1Click();
    void Exporttocsv1Click();
    void ReindexTable1Click();
    // Find and Replace (fTablesFind.cpp).
    void connectFindTools();
    void Find1Click();
    void Replace1Click();
    void openFindDialog(int mode);
    QString searchField() const;
    void FindNextClick();
    void ReplaceClick();
    void ReplaceAllClick();
    // SQL files (fTablesSql.cpp).
    void connectSqlTools();
    void NewSQLFile1Click();
    void EditSQLFile1Click();
    void OpenSQLFile1Click();
    void ExecuteSQLFile1Click();
    // Asks for a SQL file and shows its rows in SqlGrid1.
    void openSqlFile();
    void showSqlGrid(bool show);
    QString chooseSqlFile(const QString& title);
    void applyTermCaptions();
    void PageControl1Change();
    void RadioGroup1Click();
    void DBGrid1TitleClick(const QString& field);
    void InsertRecord1Click();
    void updateMenus();
    void FormClose();
    qv::TTable* entryTable(int entry) const;
    // A record of the source that is being edited with changes is saved or dropped as the user
    // answers; false when the user chose Cancel or the save failed (the window stays as it is).
    bool settlePending(TDataSource* source);

    qv::TDM& m_dm;
    TDataSource* m_detail;
    QList<TFormPage*> m_pages;
    QSet<QAction*> m_toolsAvailable;
    qv::TTable* m_gridTable = nullptr;
    int m_gridEntry = -1;
    int m_page = -1;
    bool m_closed = false;
    QFileDialog* m_backupDialog = nullptr;
    QFileDialog* m_restoreDialog = nullptr;
    QFileDialog* m_exportDialog = nullptr;
    QFileDialog* m_sqlDialog = nullptr;
    TQueryModel* m_sqlModel = nullptr;
    // The find state: the dialog open now and whether it has searched since it opened.
    TFindReplaceDialog* m_findDialog = nullptr;
    bool m_searchedOnce = false;
};

// Opens the data manager modally on the program's data module; with a table, on that table's
// page (or Detail entry) and, with a key, on that row.
void ShowDataManager(QWidget* parent, const QString& table = {}, const QString& key = {});
