/*
 * Lets the user select several entries of a list and returns them as one comma-separated text. The
 * constructor splits the current text into fields and selects the entries that match, and
 * selection() joins the selected entries again. PickClassTypes supplies the class types from the
 * database and gives the current text back whenever no new choice was made.
 */
#include "ui/scheduling/fSelector.h"

#include "core/common/commatext.h"
#include "core/common/prompter.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/scheduling/filterchoices.h"
#include "ui/common/programfont.h"
#include "ui/common/showerror.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

TfrmSelector::TfrmSelector(const QStringList& items, const QString& current, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelector"));
    setWindowTitle(QStringLiteral("Selector"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const QStringList fields = qv::SplitCommaFields(current);
    // A set, as each entry is looked up in it once; repeated fields count as one.
    const QSet<QString> chosen(fields.begin(), fields.end());

    lbSelections = new QListWidget(this);
    lbSelections->setObjectName(QStringLiteral("lbSelections"));
    lbSelections->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, lbSelections);
        // Only a whole field matches, case included: "Lab" does not select "Laboratory".
        item->setSelected(chosen.contains(text));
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
    body->addWidget(lbSelections, 1);
    body->addLayout(buttons);
    resize(260, 320);
    qv::ApplyProgramFont(this);
}

QString TfrmSelector::selection() const {
    QStringList picked;
    // The result follows the order of the list, not that of the current text: with the entries A,
    // B, C and the text "C,A" it is "A,C".
    for (int i = 0; i < lbSelections->count(); ++i)
        if (lbSelections->item(i)->isSelected()) picked << lbSelections->item(i)->text();
    return picked.join(QLatin1Char(','));
}

QString PickClassTypes(const QString& current, QWidget* parent) {
    qv::TDM* dm = qv::TDM::instance();
    if (!dm) return current;
    QStringList types;
    // The types are read before the dialog is made, so after a reported error no empty list
    // appears and the current text stays.
    if (!RunShowingErrors([&] { types = qv::ClassTypeChoices(*dm); })) return current;
    TfrmSelector dialog(types, current, parent);
    // OK with nothing selected returns an empty text, while Cancel keeps the current one.
    return dialog.exec() == QDialog::Accepted ? dialog.selection() : current;
}
