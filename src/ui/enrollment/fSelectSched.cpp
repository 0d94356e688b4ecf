/*
 * Shows the schedule lines it is given and, for the ones selected, either enrolls the given
 * students or previews the timetable. The constructor keeps each raw tab-separated line under
 * kLineRole beside the comma-separated text on display, and both commands read the raw form back
 * through line() or chosenLine(). OK hands a single line and the whole student list to
 * EnrollStudentsInSchedule(), while Preview renders every selected line for the first student
 * only. Errors in either command pass through RunShowingErrors() as warnings.
 */
#include "ui/enrollment/fSelectSched.h"

#include "ui/common/help.h"
#include "ui/common/programfont.h"

#include "core/common/busycursor.h"
#include "core/common/prompter.h"
#include "core/config/translate.h"
#include "core/enrollment/scheduleenroll.h"
#include "core/common/shell.h"
#include "core/config/config.h"
#include "core/datastore/datamodule.h"
#include "core/reports/reportdata.h"
#include "core/scheduling/timerows.h"
#include "ui/reports/fReportPreview.h"
#include "ui/common/showerror.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace qv;

namespace {

// The schedule line is kept as it is; the list shows its classes separated by commas.
constexpr int kLineRole = Qt::UserRole + 1;

// The caption must arrive translated, but the hint is translated here; a null hint leaves the
// button without a tooltip. With auto-default off, Enter goes to the dialog's default button
// instead of the one that has the focus.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const char* hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (hint) b->setToolTip(TranslateText(QString::fromUtf8(hint)));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmSelectSched::TfrmSelectSched(TDM& dm, const QStringList& lines, const QStringList& students,
                                 QWidget* parent)
    : QDialog(parent), m_dm(dm), m_students(students) {
    setObjectName(QStringLiteral("frmSelectSched"));
    setWindowTitle(TranslateText(QStringLiteral("Select Schedule")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ApplyProgramFont(this);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const QString& l : lines) {
        // The replacement works on a copy, so the tabs survive in l for kLineRole: "A<tab>B" is
        // shown as "A, B" but stored unchanged.
        auto* item = new QListWidgetItem(QString(l).replace(u'\t', QStringLiteral(", ")), ListBox1);
        item->setData(kLineRole, l);
    }

    btnPreview = button(this, "btnPreview", TranslateText(QStringLiteral("Pre&view")), "Print Preview");
    btnOK = button(this, "btnOK", TranslateText(QStringLiteral("&OK")), "Assign the selected schedule");
    btnOK->setDefault(true);
    btnCancel = button(this, "btnCancel", TranslateText(QStringLiteral("&Cancel")), nullptr);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPreview);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* body = new QVBoxLayout(this);
    body->addWidget(ListBox1, 1);
    body->addLayout(buttons);
    resize(520, 320);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSelectSched::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmSelectSched::btnPreviewClick);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowHelpContext(HelpSelectSchedule); });
}

// A row outside the list has no item and gives an empty string.
QString TfrmSelectSched::line(int row) const {
    const QListWidgetItem* item = ListBox1->item(row);
    return item ? item->data(kLineRole).toString() : QString();
}

QString TfrmSelectSched::chosenLine() const {
    // In extended selection the focused row can be unselected, for example after Ctrl+click on it.
    // With rows 0 and 2 selected and the focus on 2, row 2 wins; once 2 is deselected, the loop
    // below returns row 0.
    if (const QListWidgetItem* current = ListBox1->currentItem(); current && current->isSelected())
        return current->data(kLineRole).toString();
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected()) return line(i);
    return {};
}

void TfrmSelectSched::btnOKClick() {
    const QString chosen = chosenLine();
    if (!chosen.isEmpty()) {
        // If the enrollment throws, this stays default-constructed and the warning text below is
        // built from that.
        ScheduleEnrollment result;
        RunShowingErrors(
            [&] {
                const BusyCursor busy;
                result = EnrollStudentsInSchedule(m_dm, chosen, m_students);
            },
            MsgIcon::Warning);
        const QString warning = ScheduleEnrollWarning(result);
        if (!warning.isEmpty()) MsgBox(warning, MsgIcon::Warning);
    }
    // Reached after a warning or an error too, so an accepted dialog tells the caller that OK was
    // pressed, not that anyone was enrolled.
    accept();
}

void TfrmSelectSched::btnPreviewClick() {
    if (!HasDefaultPrinter()) return;
    QStringList chosen;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected()) chosen << line(i);
    if (chosen.isEmpty()) {
        MsgBox(TranslateText(QStringLiteral("A schedule must be selected.")), MsgIcon::Warning);
        return;
    }
    const TConfig& cfg = config();
    const QString file = cfg.ReportsPath + QStringLiteral("Student schedule") + QLatin1String(ReportFileExtension);
    for (const QString& l : chosen) {
        // Each line has its own error handling, so one that fails does not stop the preview of the
        // next. The template is also loaded again each time, because the framing works on t.
        RunShowingErrors(
            [&] {
                ReportTemplate t = LoadReportTemplate(file);
                const TimetableSettings settings = TimetableSettings::fromConfig(cfg);
                PreparedReport pages;
                {
                    // The inner block restores the cursor before a preview opens; pages is
                    // declared outside it to outlive the block.
                    const BusyCursor busy;
                    if (!cfg.NoLines) FrameScheduleCells(t, int(DayCodes(settings.daysOfWeek).size()));
                    TTable* table = m_dm.Memory.connected() ? &m_dm.tblScheduleTmp : nullptr;
                    ReportRunData data;
                    // value(0) yields an empty student when the list is empty, where an index
                    // would be out of range.
                    data.report = ScheduleLineDataset(m_dm.DB, settings, l, m_students.value(0), table);
                    pages = PrepareReport(t, data.datasets());
                }
                if (showPreview) showPreview(pages);
                else ShowReportPreview(this, pages);
            },
            MsgIcon::Warning);
    }
}
