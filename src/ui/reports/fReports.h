#pragma once

// TfrmReports, "Reporting": the report templates of the report folder as a tree, the filter
// controls a template's statement can use, and preview, print and PDF of the selected report
// through the report engine. Custom Reports (administrators) previews or prints any template
// file.

#include "core/reports/reportdata.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {
class TDM;
class TConfig;
} // namespace qv

class TfrmReports : public QDialog {
    Q_OBJECT
public:
    TfrmReports(qv::TDM& dm, qv::TConfig& config, QWidget* parent = nullptr);
    ~TfrmReports() override;

    // What the window hands its prepared pages to, and where it asks for a template file; tests
    // put their own in. Defaults: the preview window, the print dialog, a file dialog.
    std::function<void(const qv::PreparedReport&)> showPreview;
    std::function<void(const qv::PreparedReport&)> print;
    std::function<QString(QWidget*)> chooseTemplate;
    // Opens the designer on a template file ("" for a new report); default: the report designer.
    std::function<void(const QString&)> designReport;

    // Algorithms of the window, reachable by tests.
    void LoadReportTree();
    // The file of the selected report node; "" after telling why there is none.
    QString selectedReportFile(bool forEdit);
    // Runs a template file to the preview (or the printer); false when it did not run.
    bool runReport(const QString& file, bool toPrinter);
    // The filter as the controls hold it.
    qv::ReportFilter filterChoices() const;
    qv::ReportFilterLists enabledLists() const { return m_lists; }

    QTreeWidget* tvReports = nullptr;
    QComboBox *cboStudent = nullptr, *cboInstructor = nullptr, *cboClass = nullptr, *cboRoom = nullptr,
              *cboTerm = nullptr;
    QLabel *lblStudent = nullptr, *lblInstructor = nullptr, *lblClass = nullptr, *lblRoom = nullptr,
           *lblTerm = nullptr;
    QRadioButton *rbTerm = nullptr, *rbDate = nullptr;
    QDateEdit* dtpDate = nullptr;
    QPlainTextEdit* memSQL = nullptr;
    QPushButton *bitbtnPreview = nullptr, *bitbtnPrint = nullptr, *btnEdit = nullptr, *btnCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QAction *PrintPreview1 = nullptr, *Print1 = nullptr, *PrintSetup1 = nullptr, *RefreshReportsList1 = nullptr,
            *Close1 = nullptr, *CustomReports1 = nullptr, *NewReport1 = nullptr, *EditReport1 = nullptr,
            *PrintReport1 = nullptr, *PreviewReport1 = nullptr, *Reporting1 = nullptr, *CustomReporting1 = nullptr,
            *ReportDesigner1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void fillLists();
    void startFromScheduleFilter();
    void reportSelected();
    void applyLists();
    void dateFilterChanged();
    void classChosen();
    void previewSelected(bool toPrinter);
    void editSelected();
    void customReport(int action); // 0 edit, 1 print, 2 preview
    void printSetup();
    void openDesigner(const QString& file);

    qv::TDM& m_dm;
    qv::TConfig& m_config;
    qv::ReportFilterLists m_lists;
    std::unique_ptr<QPrinter> m_printer;
    bool m_shown = false;
};

// Opens the Reporting window (modal) for the program's data module.
void ShowReports(QWidget* parent);
