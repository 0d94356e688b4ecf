#pragma once

// The main window's timetable documents: the HTML page opened in the browser, HTML, PDF and
// iCalendar files, the printout, and the whole-school forms (every student printed, saved as
// HTML into a folder, or as one PDF page each). The whole-school forms set the timetable filter
// to one student after another (an ordinary user: only himself), show a progress dialog with
// Cancel, and put the filter back at the end, also when an error breaks the loop.

#include "core/scheduling/plannermodel.h"
#include "core/scheduling/plannerrenderer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace qv {
class Progress;
}

// The choices the commands ask the user for. Each has a dialog by default; tests and scripts put
// their own answers in. An empty answer (or false) ends the command without writing anything.
struct ScheduleExportChoices {
    // A file to save; `filters` as for QFileDialog, `suffix` the default extension.
    std::function<QString(QWidget* parent, const QString& filters, const QString& suffix)> saveFile;
    // The folder for one file per student; starts in the user's documents folder.
    std::function<QString(QWidget* parent)> folder;
    // Whether a printer is there at all (HasDefaultPrinter).
    std::function<bool()> hasPrinter;
    // The printer setup dialog; true with OK.
    std::function<bool(QWidget* parent, QPrinter& printer)> setupPrinter;
    // The progress of the whole-school loops; null: a progress dialog with Cancel.
    std::function<std::unique_ptr<qv::Progress>(QWidget* parent, const QString& title)> progress;

    static ScheduleExportChoices dialogs();
};

class TScheduleExports : public QObject {
    Q_OBJECT
public:
    // `rebuild` rebuilds the timetable for the current filter; `shown` is what it shows now.
    TScheduleExports(QWidget* parent, std::function<void()> rebuild,
                     std::function<const qv::PlannerModel&()> shown, std::function<qv::PlannerStyle()> style);

    ScheduleExportChoices choices = ScheduleExportChoices::dialogs();

    // A command by its object name ("PrintScheduleReport1") and its handler.
    struct Binding {
        const char* command;
        void (TScheduleExports::*handler)();
    };
    static const QList<Binding>& bindings();

    // "&HTML Schedule Report": a temporary page opened in the browser.
    void SheduleHTMLReport1Click();
    // "Export Schedule to &HTML", "Export Schedule to &PDF", "Export Schedule to i&Calendar".
    void ExportScheduletoHTML1Click();
    void ExportScheduletoPDF1Click();
    void ExportScheduletoiCalendar1Click();
    // "&Print Schedule Report", "Print A&ll Student Schedules".
    void PrintScheduleReport1Click();
    void PrintAllScheduleReports1Click();
    // "Save All HT&ML Student Schedules": StudentID + "_Schedule.html" in a folder.
    void SaveAllHTMLScheduleReports1Click();
    // "Save All PDF Student Sched&ules": one PDF file, a page per student.
    void SaveAllPDFScheduleReports1Click();
    // "&Reports" (and the toolbar's "Schedule reports"): the Reporting window.
    void Reports1Click();

private:
    // Runs `step` for every student the user may see; false when nothing was done to the end
    // (cancelled, or an error, already reported).
    bool forEachStudent(const QString& title, const std::function<void(const QString&)>& step);
    QString dataFolder() const;
    // The refusal of a target inside the data folder's own files, reported; true when refused.
    bool refused(const QString& file) const;
    QString heading() const;
    // The printer setup (when the system has a printer) and the start of the print job on
    // `painter`; false when there is nothing to print on (a failure is reported).
    bool startPrinting(QPrinter& printer, QPainter& painter);

    QPointer<QWidget> m_parent;
    std::function<void()> m_rebuild;
    std::function<const qv::PlannerModel&()> m_shown;
    std::function<qv::PlannerStyle()> m_style;
};
