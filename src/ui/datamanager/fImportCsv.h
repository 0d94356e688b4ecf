#pragma once

// TfrmImportCSV, "Import Text Wizard": loads a delimited text file into one table. Four pages:
// the delimiter (with a preview of the first lines), the date, time and number formats (proposed
// from the file), the table, and the arrangement of the file's columns to the table's fields.
// "Check only" runs every row through the import without writing and lists every problem;
// "&Finish" imports all rows in one transaction or none.
//
//   const int r = ShowImportCsv(dm, this, dataFolder);   // QDialog::Accepted when data came in

#include "core/common/csvfile.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class TDataSource;
class TDBGrid;
class TImportGridModel;
namespace qv {
class TDM;
}

class TfrmImportCSV : public QDialog {
    Q_OBJECT
public:
    // The result when the file choice was cancelled.
    static constexpr int Abort = 3;

    explicit TfrmImportCSV(qv::TDM& dm, QWidget* parent = nullptr);
    ~TfrmImportCSV() override;

    // The open dialog ("OpenDialog1"); the caller sets its folder.
    QFileDialog* OpenDialog1 = nullptr;
    // Asks for the file; false when the user cancelled or the file cannot be read (told).
    bool chooseFile();
    // Loads a file, proposes the delimiter and formats and fills the preview.
    bool loadFile(const QString& path);

    QStackedWidget* PageControl1 = nullptr;
    QPushButton *btnBack = nullptr, *btnNext = nullptr, *btnFinish = nullptr, *btnCancel = nullptr,
                *btnCheck = nullptr;
    // delimiter page
    QButtonGroup* rgDelimiter = nullptr; // ids: 0 Tab, 1 Semicolon, 2 Comma, 3 Space, 4 Other
    QLineEdit* edtOther = nullptr;
    QComboBox* cboQualifier = nullptr;
    QCheckBox* chkFirstRow = nullptr;
    QTableView* grdPreview = nullptr;
    // formats page
    QComboBox* cboDateOrder = nullptr;
    QLineEdit *edtDateDelimiter = nullptr, *edtTimeDelimiter = nullptr, *edtDecimal = nullptr,
              *edtTimeFormat = nullptr;
    QCheckBox *chkFourDigitYears = nullptr, *chkLeadingZerosDates = nullptr, *chkLeadingZerosTimes = nullptr;
    // table page
    QListWidget* lstTables = nullptr;
    // arrangement page
    TDBGrid* DBGrid1 = nullptr;
    QTableView* grdArrange = nullptr;
    QMenu* mnuArrange = nullptr;
    QAction *InsertBefore1 = nullptr, *InsertAfter1 = nullptr, *DeleteColumn1 = nullptr;

    TImportGridModel* arrangement() const { return m_arrange; }
    // The format texts built when leaving the formats page.
    QString engineDateFormat() const { return m_dateFormat; }
    QString engineTimeFormat() const { return m_timeFormat; }
    QChar delimiter() const { return m_delimiter; }

    void nextPage();
    void previousPage();
    void finish();
    void checkOnly();

private:
    QWidget* buildDelimiterPage();
    QWidget* buildFormatsPage();
    QWidget* buildTablePage();
    QWidget* buildArrangePage();
    void proposeFromLocale();
    void updateButtons();
    QChar chosenDelimiter() const;
    void fillPreview(bool resetWidths);
    void fillArrangement();
    void updateTargets();
    void fitColumns(QTableView* view, TImportGridModel* model);
    void arrangeMenu(const QPoint& pos);
    QList<qv::CsvRecord> records(QChar delimiter) const;
    bool runImport(bool check);

    qv::TDM& m_dm;
    QString m_text;
    bool m_delimiterChosen = false;
    QChar m_delimiter = u',';
    bool m_firstRowNames = false;
    QString m_dateFormat, m_timeFormat;
    QChar m_decimal = u'.';
    QString m_table;
    TImportGridModel* m_preview;
    TImportGridModel* m_arrange;
    TDataSource* m_source;
};

// Runs the wizard over the data module with its file dialog in `folder`; the dialog's result.
int ShowImportCsv(qv::TDM& dm, QWidget* parent, const QString& folder);

class TfrmTables;
// The data manager's "I&mport CSV File": the wizard over its data module, starting in the data
// folder; when rows came in, the window shows them.
void ConnectImportCsv(TfrmTables& window, qv::TDM& dm);
