#pragma once

// TfrmReportPreview: the print preview of a prepared report — page navigation, zoom, printing
// with the printer dialog and export to PDF.
//
//   qv::PreparedReport pages = qv::PrepareReport(t, data.datasets());
//   ShowReportPreview(parent, pages);   // modal
//   PrintReport(parent, pages);         // the printer dialog, then the pages

#include "core/reports/reportengine.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;

class TReportPageView;

class TfrmReportPreview : public QDialog {
    Q_OBJECT
public:
    TfrmReportPreview(qv::PreparedReport report, QWidget* parent = nullptr);

    // Where the PDF export asks for its file; tests answer themselves.
    std::function<QString(QWidget*)> askPdfFile;

    int page() const { return m_page; }
    void setPage(int index);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 1.0 = the page at its real size on the screen
    void fitWidth();
    void fitPage();
    const qv::PreparedReport& report() const { return m_report; }
    // Writes the report as a PDF; false (told) on failure.
    bool exportPdf(const QString& file);

    QToolButton *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr,
                *btnZoomIn = nullptr, *btnZoomOut = nullptr, *btnPrint = nullptr, *btnPdf = nullptr,
                *btnClose = nullptr;
    QSpinBox* spnPage = nullptr;
    QLabel* lblPages = nullptr;
    QComboBox* cboZoom = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    qv::PreparedReport m_report;
    QScrollArea* m_scroll = nullptr;
    TReportPageView* m_view = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    enum class Fit { None, Width, Page } m_fit = Fit::Width;
};

// Shows the preview of `report` (modal).
void ShowReportPreview(QWidget* parent, const qv::PreparedReport& report);
// Asks for a printer (the print dialog: printer, pages, copies) and prints the report on it;
// false when cancelled or failed (told). `printer` when given is used (Print Setup's choice).
bool PrintReport(QWidget* parent, const qv::PreparedReport& report, QPrinter* printer = nullptr);
// Prints on a printer that is set up already (no dialog), pages from/to as the printer says.
bool PrintReportOn(QPrinter& printer, const qv::PreparedReport& report, QString* error = nullptr);
