/*
 * Shows a report that has already been laid out, one page at a time, and sends the same pages to a
 * printer or a PDF file. Buttons, keys and the zoom list only change the page index, the zoom
 * factor or the fit mode; refresh() then works out the scale and brings the toolbar and the page
 * widget in line. The page widget paints through the report engine from the dialog's own copy of
 * the report. Printing is split in two: PrintReport asks for the printer, PrintReportOn sets the
 * paper and paints, so the second can run without a dialog.
 */
#include "ui/reports/fReportPreview.h"

#include "core/common/prompter.h"
#include "core/config/translate.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qv;

// One page on its paper, drawn at the preview's zoom.
class TReportPageView : public QWidget {
public:
    // Keeps a reference, not a copy, so the report must live as long as this widget can still be
    // painted.
    TReportPageView(const PreparedReport& report, QWidget* parent) : QWidget(parent), m_report(report) {
        setObjectName(QStringLiteral("PageView"));
    }
    // Takes the page and scale together and fixes the widget's size to the paper plus a margin on
    // both sides, which is what gives the scroll area its range. A 210 x 297 mm page at 4 pixels
    // per mm becomes 864 x 1212 pixels.
    void show(int page, double pixelsPerMm) {
        m_page = page;
        m_scale = pixelsPerMm;
        const QSizeF s = m_report.pageSize * m_scale;
        setFixedSize(int(s.width()) + 2 * Margin, int(s.height()) + 2 * Margin);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const QRectF paper(Margin, Margin, m_report.pageSize.width() * m_scale, m_report.pageSize.height() * m_scale);
        // The shadow goes down before the white paper, so only its 3 pixel offset stays visible;
        // the offset has to stay below Margin or the widget's edge cuts it off.
        p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 90));
        p.fillRect(paper, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        PaintReportPage(p, m_report, m_page, paper);
    }

private:
    static constexpr int Margin = 12;
    const PreparedReport& m_report;
    int m_page = 0;
    double m_scale = 4;
};

namespace {

QToolButton* tool(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

// Logical pixels per millimetre, the scale at which zoom 1.0 is drawn: 96 dots per inch give about
// 3.78. The same 96 is assumed when the widget has no screen.
double screenMm(const QWidget* w) {
    const QScreen* s = w->screen();
    return (s ? s->logicalDotsPerInchX() : 96.0) / 25.4;
}

} // namespace

TfrmReportPreview::TfrmReportPreview(PreparedReport report, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)) {
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(TranslateText(QStringLiteral("Preview")) +
                   (m_report.title.isEmpty() ? QString() : QStringLiteral(" - ") + m_report.title));
    auto* bar = new QHBoxLayout;
    btnFirst = tool(this, "btnFirst", QStringLiteral("|<"), TranslateText(QStringLiteral("First page")));
    btnPrior = tool(this, "btnPrior", QStringLiteral("<"), TranslateText(QStringLiteral("Previous page")));
    spnPage = new QSpinBox(this);
    spnPage->setObjectName(QStringLiteral("spnPage"));
    lblPages = new QLabel(this);
    lblPages->setObjectName(QStringLiteral("lblPages"));
    btnNext = tool(this, "btnNext", QStringLiteral(">"), TranslateText(QStringLiteral("Next page")));
    btnLast = tool(this, "btnLast", QStringLiteral(">|"), TranslateText(QStringLiteral("Last page")));
    btnZoomOut = tool(this, "btnZoomOut", QStringLiteral("-"), TranslateText(QStringLiteral("Zoom out")));
    cboZoom = new QComboBox(this);
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    // The item data carries the meaning: negative values are the two fit modes, positive ones a
    // percentage. The activated handler below tells them apart by these numbers.
    cboZoom->addItem(TranslateText(QStringLiteral("Page width")), -1);
    cboZoom->addItem(TranslateText(QStringLiteral("Whole page")), -2);
    for (int z : {50, 75, 100, 150, 200}) cboZoom->addItem(QStringLiteral("%1%").arg(z), z);
    btnZoomIn = tool(this, "btnZoomIn", QStringLiteral("+"), TranslateText(QStringLiteral("Zoom in")));
    btnPrint = tool(this, "btnPrint", TranslateText(QStringLiteral("&Print...")), TranslateText(QStringLiteral("Print the report")));
    btnPdf = tool(this, "btnPdf", TranslateText(QStringLiteral("Export P&DF...")), TranslateText(QStringLiteral("Save the report as a PDF file")));
    btnClose = tool(this, "btnClose", TranslateText(QStringLiteral("&Close")), QString());
    for (QWidget* w : std::initializer_list<QWidget*>{btnFirst, btnPrior, spnPage, lblPages, btnNext, btnLast})
        bar->addWidget(w);
    bar->addSpacing(16);
    for (QWidget* w : std::initializer_list<QWidget*>{btnZoomOut, cboZoom, btnZoomIn}) bar->addWidget(w);
    bar->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{btnPrint, btnPdf, btnClose}) bar->addWidget(w);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Must be handed the member m_report; the constructor's parameter has been moved from by now
    // and dies with the call.
    m_view = new TReportPageView(m_report, m_scroll);
    m_scroll->setWidget(m_view);
    auto* body = new QVBoxLayout(this);
    body->addLayout(bar);
    body->addWidget(m_scroll, 1);

    // An empty report still gets the range 1 to 1. The range is set before valueChanged is
    // connected, so raising the spin box from its initial 0 to 1 does not call setPage.
    spnPage->setRange(1, qMax(1, m_report.pageCount()));
    lblPages->setText(TranslateText(QStringLiteral("of")) + QLatin1Char(' ') + QString::number(m_report.pageCount()));
    connect(btnFirst, &QToolButton::clicked, this, [this] { setPage(0); });
    connect(btnPrior, &QToolButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { setPage(m_page + 1); });
    connect(btnLast, &QToolButton::clicked, this, [this] { setPage(m_report.pageCount() - 1); });
    connect(spnPage, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    // Steps start from the zoom in use, even one that a fit mode worked out: a fitted 0.8 becomes
    // 1.0, and setZoom ends the fit mode.
    connect(btnZoomIn, &QToolButton::clicked, this, [this] { setZoom(m_zoom * 1.25); });
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { setZoom(m_zoom / 1.25); });
    // activated fires for the user's choice even when the entry was current already, so "Page
    // width" can be picked again after the zoom buttons have left it.
    connect(cboZoom, &QComboBox::activated, this, [this](int i) {
        const int z = cboZoom->itemData(i).toInt();
        if (z == -1) fitWidth();
        else if (z == -2) fitPage();
        else setZoom(z / 100.0);
    });
    connect(btnPrint, &QToolButton::clicked, this, [this] { PrintReport(this, m_report); });
    connect(btnPdf, &QToolButton::clicked, this, [this] {
        const QString file = askPdfFile ? askPdfFile(this)
                                        : QFileDialog::getSaveFileName(this, TranslateText(QStringLiteral("Export PDF")),
                                                                       QString(), QStringLiteral("PDF Files (*.pdf)"));
        // Adds the extension only when it is missing in any case: "term" becomes "term.pdf", while
        // "TERM.PDF" stays as typed.
        if (!file.isEmpty()) exportPdf(file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".pdf"));
    });
    connect(btnClose, &QToolButton::clicked, this, &QDialog::accept);
    resize(900, 760);
    refresh();
}

// Clamps instead of refusing, so callers may pass one page too few or too many: -1 ends on the
// first page, and an empty report stays at index 0.
void TfrmReportPreview::setPage(int index) {
    index = qBound(0, index, qMax(0, m_report.pageCount() - 1));
    // The spin box is compared too, because it can differ from m_page when the index does not
    // change; refresh then puts it right.
    if (index == m_page && spnPage->value() == index + 1) return;
    m_page = index;
    refresh();
}

// An explicit zoom ends the fit mode, otherwise the next resize would overwrite it. The value is
// held between 10% and 800%.
void TfrmReportPreview::setZoom(double zoom) {
    m_fit = Fit::None;
    m_zoom = qBound(0.1, zoom, 8.0);
    refresh();
}

void TfrmReportPreview::fitWidth() {
    m_fit = Fit::Width;
    refresh();
}

void TfrmReportPreview::fitPage() {
    m_fit = Fit::Page;
    refresh();
}

// The one place where state reaches the screen. In a fit mode m_zoom is worked out afresh from the
// viewport; otherwise it is used as it stands.
void TfrmReportPreview::refresh() {
    const double perMm = screenMm(this);
    const QSizeF page = m_report.pageSize;
    if (m_fit != Fit::None && !page.isEmpty()) {
        // The 30 pixels cover the page widget's two 12 pixel margins and leave 6 spare. At 96 dpi
        // a 210 mm page is about 794 pixels wide, so a viewport of 824 gives a width zoom of about
        // 1.0.
        const QSize room = m_scroll->viewport()->size() - QSize(30, 30);
        const double w = room.width() / (page.width() * perMm);
        const double h = room.height() / (page.height() * perMm);
        // Fitting the whole page takes the smaller ratio so that both sides fit. The lower limit
        // also catches a viewport smaller than the margins, where the ratio would be negative.
        m_zoom = qMax(0.1, m_fit == Fit::Width ? w : qMin(w, h));
    }
    // Without the blocker, setValue would call setPage, and through it refresh, from inside this
    // method.
    const QSignalBlocker block(spnPage);
    spnPage->setValue(m_page + 1);
    btnFirst->setEnabled(m_page > 0);
    btnPrior->setEnabled(m_page > 0);
    btnNext->setEnabled(m_page + 1 < m_report.pageCount());
    btnLast->setEnabled(m_page + 1 < m_report.pageCount());
    m_view->show(m_page, perMm * m_zoom);
}

void TfrmReportPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The scroll area learns its new size from the layout after this event: fit once it has.
    if (m_fit != Fit::None)
        QTimer::singleShot(0, this, [this] {
            // Tested again because a zoom may have been chosen between the resize and this delayed
            // call.
            if (m_fit != Fit::None) refresh();
        });
}

// Home and End turn pages only with Ctrl. Keys not used here go on to QDialog, which closes the
// window on Escape.
void TfrmReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        setPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setPage(m_page - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) return setPage(0);
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) return setPage(m_report.pageCount() - 1);
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmReportPreview::exportPdf(const QString& file) {
    QString error;
    if (WriteReportPdf(m_report, file, &error)) return true;
    MsgBox(error, MsgIcon::Warning);
    return false;
}

void ShowReportPreview(QWidget* parent, const PreparedReport& report) {
    TfrmReportPreview preview(report, parent);
    preview.exec();
}

// Paper and full-page mode are set before the painter begins, so that the first page already has
// them. Zero margins make the page area the whole sheet, and Portrait keeps width and height as
// the report gives them: a 297 x 210 mm page is not turned.
bool PrintReportOn(QPrinter& printer, const PreparedReport& report, QString* error) {
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(report.pageSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    int from = 0, to = report.pageCount() - 1;
    // The printer counts pages from 1, the painting from 0. Pages 2 to 9 of a five-page report
    // become indexes 1 to 4; a first page of 0 means no range was set, and the whole report is
    // printed.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = qMin(to, printer.toPage() - 1);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error) *error = TranslateText(QStringLiteral("The printer could not be started."));
        return false;
    }
    PaintReportPages(painter, printer, report, from, to);
    painter.end();
    return true;
}

// The dialog writes its choices into the printer it is given, so a caller's printer keeps them for
// the next run, while the local one is forgotten. False without a message means the user
// cancelled.
bool PrintReport(QWidget* parent, const PreparedReport& report, QPrinter* given) {
    QPrinter own(QPrinter::HighResolution);
    QPrinter& printer = given ? *given : own;
    printer.setDocName(report.title);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, qMax(1, report.pageCount()));
    if (dialog.exec() != QDialog::Accepted) return false;
    QString error;
    if (PrintReportOn(printer, report, &error)) return true;
    MsgBox(error, MsgIcon::Warning);
    return false;
}
