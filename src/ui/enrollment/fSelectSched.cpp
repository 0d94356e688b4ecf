#include "ui/enrollment/fSelectSched.h"

#include "ui/common/help.h"
#include "ui/common/programfont.h"

#include "core/common/busycursor.h"
#include "core/common/prompter.h"
#include "core/config/translate.h"
#include "core/enrollment/scheduleenroll.h"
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
        auto* item = new QListWidgetItem(QString(l).replace(u'\t', QStringLiteral(", ")), ListBox1);
        item->setData(kLineRole, l);
    }

    btnPreview = button(this, "btnPreview", TranslateText(QStringLiteral("Pre&view")), "Print Preview");
    // The student schedule report is printed by the report engine, which this program does not
    // have yet: the button stays, but cannot be used.
    btnPreview->setEnabled(false);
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
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowHelpContext(HelpSelectSchedule); });
}

QString TfrmSelectSched::line(int row) const {
    const QListWidgetItem* item = ListBox1->item(row);
    return item ? item->data(kLineRole).toString() : QString();
}

QString TfrmSelectSched::chosenLine() const {
    if (const QListWidgetItem* current = ListBox1->currentItem(); current && current->isSelected())
        return current->data(kLineRole).toString();
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected()) return line(i);
    return {};
}

void TfrmSelectSched::btnOKClick() {
    const QString chosen = chosenLine();
    if (!chosen.isEmpty()) {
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
    accept();
}
