/*
 * Turns the schedule on screen into HTML, PDF or iCalendar files or printed pages, either for the
 * current view or once per student. A handler gets its target through the replaceable functions in
 * choices, has file names checked by refused, and then draws from the model that m_shown returns
 * at that moment. The whole-school handlers share forEachStudent, which lists the students, shows
 * progress and reports errors; their step calls m_rebuild before it reads m_shown, so that the
 * output belongs to the student in turn. Failures end in a message box, while a cancelled dialog
 * ends the handler silently.
 */
#include "ui/reports/scheduleexports.h"

#include "ui/reports/fReports.h"

#include "core/common/busycursor.h"
#include "core/common/clock.h"
#include "core/common/files.h"
#include "core/common/progress.h"
#include "core/common/prompter.h"
#include "core/common/shell.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/outputguard.h"
#include "core/reports/schedulecalendar.h"
#include "core/reports/schedulepages.h"
#include "core/reports/studentloop.h"
#include "core/scheduling/schedule.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QUrl>
#include <stdexcept>

namespace {

// The progress dialog of the whole-school loops; its Cancel button cancels the loop.
class DialogProgress : public qv::Progress {
public:
    DialogProgress(QWidget* parent, const QString& title)
        : m_dialog(QString(), QStringLiteral("Cancel"), 0, 1, parent) {
        m_dialog.setWindowTitle(title);
        // pump runs the event loop in the middle of an export; modality keeps the user from
        // starting something else in the parent window meanwhile.
        m_dialog.setWindowModality(Qt::WindowModal);
        // Zero shows the dialog at once instead of after Qt's usual delay.
        m_dialog.setMinimumDuration(0);
        // With auto close and auto reset on, reaching the maximum would reset and hide the dialog
        // by itself. Here it stays until the object is destroyed.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
    }
    // The setters feed the base class as well as the dialog, so code that reads the Progress sees
    // the same state as the user.
    void setRange(int minimum, int maximum) override {
        Progress::setRange(minimum, maximum);
        m_dialog.setRange(minimum, maximum);
    }
    void setValue(int value) override {
        Progress::setValue(value);
        m_dialog.setValue(value);
    }
    void setText(const QString& text) override {
        Progress::setText(text);
        m_dialog.setLabelText(text);
    }
    // A click on Cancel only arrives while events are processed, so the loop must call this
    // regularly. The click is then passed on as the cancelled state that forEachStudent checks at
    // the end.
    void pump() override {
        QCoreApplication::processEvents();
        if (m_dialog.wasCanceled()) cancel();
    }

private:
    QProgressDialog m_dialog;
};

// Only the leading words are translated; the reason is appended as it comes. A full text reads
// like "Could not write C:\out\schedule.html: disk full".
QString cannotWrite(const QString& file, const QString& why) {
    return qv::TranslateText(QStringLiteral("Could not write")) + QLatin1Char(' ') +
           QDir::toNativeSeparators(file) + QStringLiteral(": ") + why;
}

void reportError(const QString& text) {
    qv::MsgBox(text, qv::MsgIcon::Error);
}

} // namespace

// The interactive defaults. The progress member is not set here; forEachStudent makes a
// DialogProgress when it is empty.
ScheduleExportChoices ScheduleExportChoices::dialogs() {
    ScheduleExportChoices c;
    // The suffix comes without a dot: "html" proposes "schedule.html" and is also added when the
    // user types a name without an extension. An empty result means the user cancelled.
    c.saveFile = [](QWidget* parent, const QString& filters, const QString& suffix) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(filters);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(QStringLiteral("schedule.") + suffix);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().constFirst()
                   : QString();
    };
    c.folder = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, QString(),
                                                 qv::SpecialFolder(qv::SpecialFolderId::Documents));
    };
    c.hasPrinter = [] { return qv::HasDefaultPrinter(); };
    // The dialog stores its settings in the printer passed in, so painting must start on that same
    // object.
    c.setupPrinter = [](QWidget* parent, QPrinter& printer) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return c;
}

// Pairs names with handler methods. The table is built on the first call and lives until the
// program ends, so the returned reference stays valid.
const QList<TScheduleExports::Binding>& TScheduleExports::bindings() {
    static const QList<Binding> table = {
        {"ExportScheduletoHTML1", &TScheduleExports::ExportScheduletoHTML1Click},
        {"ExportScheduletoPDF1", &TScheduleExports::ExportScheduletoPDF1Click},
        {"ExportScheduletoiCalendar1", &TScheduleExports::ExportScheduletoiCalendar1Click},
        {"SheduleHTMLReport1", &TScheduleExports::SheduleHTMLReport1Click},
        {"PrintScheduleReport1", &TScheduleExports::PrintScheduleReport1Click},
        {"PrintAllScheduleReports1", &TScheduleExports::PrintAllScheduleReports1Click},
        {"SaveAllHTMLScheduleReports1", &TScheduleExports::SaveAllHTMLScheduleReports1Click},
        {"SaveAllPDFScheduleReports1", &TScheduleExports::SaveAllPDFScheduleReports1Click},
        {"Reports1", &TScheduleExports::Reports1Click},
    };
    return table;
}

TScheduleExports::TScheduleExports(QWidget* parent, std::function<void()> rebuild,
                                   std::function<const qv::PlannerModel&()> shown,
                                   std::function<qv::PlannerStyle()> style)
    : QObject(parent), m_parent(parent), m_rebuild(std::move(rebuild)), m_shown(std::move(shown)),
      m_style(std::move(style)) {}

QString TScheduleExports::dataFolder() const {
    qv::TDM* dm = qv::TDM::instance();
    return dm && dm->DB.connected() ? dm->DB.directory() : QString();
}

// Not a plain query: it also shows the reason when the target is refused. Callers just return on
// true, without a second message.
bool TScheduleExports::refused(const QString& file) const {
    const QString why = qv::RefuseOutputTarget(file, dataFolder());
    if (!why.isEmpty()) reportError(why);
    return !why.isEmpty();
}

// Plain text, empty without a schedule. Callers pass it through HtmlHeading or PrintHeading to
// suit their output.
QString TScheduleExports::heading() const {
    return qv::hasSchedule() ? qv::ScheduleHeading(qv::schedule()) : QString();
}

// Runs step for the students of the current scope and returns true only when the run was complete.
// A step stops the run by throwing; the text is shown here, so callers need not report it again.
// False also covers a cancelled run, a closed database and a missing schedule, which give no
// message.
bool TScheduleExports::forEachStudent(const QString& title, const std::function<void(const QString&)>& step) {
    qv::TDM* dm = qv::TDM::instance();
    if (!dm || !dm->DB.connected() || !qv::hasSchedule()) return false;
    QStringList students;
    try {
        // Read before the progress dialog exists, so a failing query shows just its error.
        students = qv::LoopStudents(dm->DB, qv::StudentScope::current());
    } catch (const qv::EngineError& e) {
        reportError(e.message());
        return false;
    }
    std::unique_ptr<qv::Progress> progress = choices.progress
                                                 ? choices.progress(m_parent, title)
                                                 : std::make_unique<DialogProgress>(m_parent, title);
    try {
        const int done =
            qv::ForEachStudentSchedule(qv::schedule(), students, progress.get(), step, m_rebuild);
        // Both tests count: 12 of 30 students done is incomplete, and a cancel during the last
        // student still makes the run false although the numbers match.
        return done == students.size() && !progress->cancelled();
    } catch (const qv::EngineError& e) {
        reportError(e.message());
    } catch (const std::exception& e) {
        // Steps build their text with toStdString, which yields UTF-8, so file names with accents
        // survive the way through the exception.
        reportError(QString::fromUtf8(e.what()));
    }
    return false;
}

void TScheduleExports::SheduleHTMLReport1Click() {
    QString file;
    {
        // The inner block ends the busy cursor before the browser is opened.
        qv::BusyCursor busy;
        const QString made = qv::TempFileName(0);
        if (made.isEmpty()) {
            reportError(qv::TranslateText(QStringLiteral("Could not make a temporary file.")));
            return;
        }
        // Keeps the unique base name but changes the extension, so that the system opens the file
        // as a web page: "ab12.tmp" becomes "ab12.html" in the same folder.
        file = QFileInfo(made).path() + QLatin1Char('/') + QFileInfo(made).completeBaseName() +
               QStringLiteral(".html");
        QFile::remove(made);
        QString why;
        if (!qv::WriteScheduleHtml(m_shown(), qv::HtmlHeading(heading()), m_style().timeFormat, file, &why)) {
            reportError(cannotWrite(file, why));
            return;
        }
    }
    qv::OpenUrl(QUrl::fromLocalFile(file).toString(), false);
}

void TScheduleExports::ExportScheduletoHTML1Click() {
    const QString file = choices.saveFile(
        m_parent, QStringLiteral("HTML Files (*.html *.htm);;All Files (*)"), QStringLiteral("html"));
    if (file.isEmpty() || refused(file)) return;
    qv::BusyCursor busy;
    QString why;
    if (!qv::WriteScheduleHtml(m_shown(), qv::HtmlHeading(heading()), m_style().timeFormat, file, &why))
        reportError(cannotWrite(file, why));
}

void TScheduleExports::ExportScheduletoPDF1Click() {
    const QString file =
        choices.saveFile(m_parent, QStringLiteral("PDF Files (*.pdf);;All Files (*)"), QStringLiteral("pdf"));
    // The target is settled before the busy cursor appears, so no dialog is shown under it.
    if (file.isEmpty() || refused(file)) return;
    qv::BusyCursor busy;
    qv::SchedulePdfWriter pdf(m_style());
    QString why;
    if (pdf.open(file, QStringLiteral("Schedule"), &why)) {
        pdf.addPage(m_shown(), qv::PrintHeading(heading()));
        // A failed open and a failed commit both fall through to the one message below, with why
        // filled by whichever failed.
        if (pdf.commit(&why)) return;
    }
    reportError(cannotWrite(file, why));
}

void TScheduleExports::ExportScheduletoiCalendar1Click() {
    const QString file = choices.saveFile(m_parent, QStringLiteral("iCalendar Files (*.ics);;All Files (*)"),
                                          QStringLiteral("ics"));
    if (file.isEmpty() || refused(file)) return;
    qv::TDM* dm = qv::TDM::instance();
    if (!dm || !dm->DB.connected()) return;
    qv::BusyCursor busy;
    QString why;
    try {
        const auto events = qv::ScheduleCalendarEvents(dm->DB, m_shown(), qv::Clock::today());
        if (qv::WriteScheduleCalendar(events, qv::Clock::now(), file, &why)) return;
        // From here on why holds a complete message, as it does after an engine error, so one call
        // below reports either.
        why = cannotWrite(file, why);
    } catch (const qv::EngineError& e) {
        why = e.message();
    }
    reportError(why);
}

// True means the painter is active on the printer and the caller must end it. A missing default
// printer or a cancelled dialog returns false silently; only a failed start is reported. The setup
// comes before begin because the page settings must be fixed when the job starts.
bool TScheduleExports::startPrinting(QPrinter& printer, QPainter& painter) {
    if (!choices.hasPrinter() || !choices.setupPrinter(m_parent, printer)) return false;
    if (painter.begin(&printer)) return true;
    reportError(qv::TranslateText(QStringLiteral("The printer could not be started.")));
    return false;
}

void TScheduleExports::PrintScheduleReport1Click() {
    // Declared before the painter so that it is destroyed after it; a painter must not outlive its
    // device.
    QPrinter printer(QPrinter::HighResolution);
    QPainter painter;
    if (!startPrinting(printer, painter)) return;
    qv::BusyCursor busy;
    // The size is read after the setup dialog, since the chosen paper and orientation determine
    // it.
    qv::PaintSchedulePage(painter, QRectF(0, 0, printer.width(), printer.height()), m_shown(),
                          qv::PrintHeading(heading()), qv::PlannerRenderer(m_style()));
    painter.end();
}

void TScheduleExports::PrintAllScheduleReports1Click() {
    QPrinter printer(QPrinter::HighResolution);
    QPainter painter;
    if (!startPrinting(printer, painter)) return;
    const qv::PlannerRenderer renderer(m_style());
    bool first = true;
    const bool done = forEachStudent(qv::TranslateText(QStringLiteral("Printing")), [&](const QString&) {
        m_rebuild();
        // Starting the painter already opened the first page, so a new one is requested only ahead
        // of later students: three students take two calls, and no blank page follows the last.
        if (!first && !printer.newPage()) throw std::runtime_error("the printer refused a new page");
        first = false;
        qv::PaintSchedulePage(painter, QRectF(0, 0, printer.width(), printer.height()), m_shown(),
                              qv::PrintHeading(heading()), renderer);
    });
    // A cancelled or broken run prints nothing rather than part of the school.
    if (!done) printer.abort();
    painter.end();
}

void TScheduleExports::SaveAllHTMLScheduleReports1Click() {
    const QString folder = choices.folder(m_parent);
    if (folder.isEmpty()) return;
    qv::TDM* dm = qv::TDM::instance();
    if (!dm || !dm->DB.connected()) return;
    const QDir dir(folder);
    QStringList names;
    try {
        // The names are matched to students by position, so this list must have the same scope and
        // order as the one forEachStudent reads for itself.
        names = qv::StudentFileNames(qv::LoopStudents(dm->DB, qv::StudentScope::current()),
                                     QStringLiteral("_Schedule.html"));
    } catch (const qv::EngineError& e) {
        reportError(e.message());
        return;
    }
    // All names are checked before the first file is written, so a refusal leaves the folder
    // untouched.
    for (const QString& name : names)
        if (refused(dir.filePath(name))) return;
    int i = 0;
    const QString timeFormat = m_style().timeFormat;
    // The result is not needed, as errors were already shown. Files written before a cancel or an
    // error stay in the folder.
    forEachStudent(qv::TranslateText(QStringLiteral("Saving")), [&](const QString&) {
        m_rebuild();
        const QString file = dir.filePath(names.value(i++));
        QString why;
        if (!qv::WriteScheduleHtml(m_shown(), qv::HtmlHeading(heading()), timeFormat, file, &why))
            throw std::runtime_error(cannotWrite(file, why).toStdString());
    });
}

void TScheduleExports::SaveAllPDFScheduleReports1Click() {
    const QString file =
        choices.saveFile(m_parent, QStringLiteral("PDF Files (*.pdf);;All Files (*)"), QStringLiteral("pdf"));
    if (file.isEmpty() || refused(file)) return;
    qv::SchedulePdfWriter pdf(m_style());
    QString why;
    // Opened ahead of the loop, so an unusable target is reported before the user waits through
    // all students.
    if (!pdf.open(file, QStringLiteral("Schedules"), &why)) {
        reportError(cannotWrite(file, why));
        return;
    }
    // All students go into this one document, a call of addPage for each.
    const bool done = forEachStudent(qv::TranslateText(QStringLiteral("Saving")), [&](const QString&) {
        m_rebuild();
        pdf.addPage(m_shown(), qv::PrintHeading(heading()));
    });
    // Without commit the file is left as it was.
    if (done && !pdf.commit(&why)) reportError(cannotWrite(file, why));
}

void TScheduleExports::Reports1Click() {
    ShowReports(m_parent);
}
