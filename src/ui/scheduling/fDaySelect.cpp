/*
 * Lets the user pick weekdays from a list and turns the choice back into a text of day codes. Each
 * row shows a translated name but carries its fixed code as item data; the constructor selects
 * rows by code and days() reads the codes back, so the language on screen never reaches the
 * result. PickDays runs the dialog modally and chooses between the new text and the old one.
 */
#include "ui/scheduling/fDaySelect.h"

#include "ui/common/programfont.h"
#include "core/config/translate.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Stored codes, never translated; the list shows their translations.
const char* const DayCodes[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
} // namespace

TfrmDaySelect::TfrmDaySelect(const QString& days, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDaySelect"));
    setWindowTitle(QStringLiteral("Day select"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    lboxDays = new QListWidget(this);
    lboxDays->setObjectName(QStringLiteral("lboxDays"));
    lboxDays->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const char* code : DayCodes) {
        const QString c = QString::fromLatin1(code);
        auto* item = new QListWidgetItem(qv::TranslateText(c), lboxDays);
        item->setData(Qt::UserRole, c);
        // Case matters: "Mo,Fr" selects rows 1 and 5, "mo" selects none.
        item->setSelected(days.contains(c));
    }

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* body = new QVBoxLayout(this);
    body->addWidget(lboxDays, 1);
    body->addLayout(buttons);
    resize(200, 250);
    qv::ApplyProgramFont(this);
}

QString TfrmDaySelect::days() const {
    QStringList picked;
    // Rows are read from the top, so the order of the starting text is lost: "Fr,Mo" comes back as
    // "Mo,Fr".
    for (int i = 0; i < lboxDays->count(); ++i)
        if (lboxDays->item(i)->isSelected()) picked << lboxDays->item(i)->data(Qt::UserRole).toString();
    return picked.join(QLatin1Char(','));
}

QString PickDays(const QString& days, QWidget* parent) {
    TfrmDaySelect dialog(days, parent);
    // OK with nothing selected gives an empty text, which differs from Cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.days() : days;
}
