/*
 * Builds either a find box or a replace box in one constructor, creating just the controls its
 * mode needs and leaving the others null. Clicks go straight out as signals, and the receiver then
 * reads what to search for through the getters. Those that depend on an optional control test it
 * for null and fall back to a fixed answer. A handler on the find field keeps the search and
 * replace buttons disabled while that field is empty.
 */
#include "ui/common/findreplacedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFindReplaceDialog::TFindReplaceDialog(Mode mode, QWidget* parent) : QDialog(parent), m_mode(mode) {
    setObjectName(mode == Find ? QStringLiteral("FindDialog1") : QStringLiteral("ReplaceDialog1"));
    setWindowTitle(mode == Find ? QStringLiteral("Find") : QStringLiteral("Replace"));
    setModal(false);

    auto* form = new QFormLayout;
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    form->addRow(QStringLiteral("Fi&nd what:"), edtFind);
    if (mode == Replace) {
        edtReplace = new QLineEdit(this);
        edtReplace->setObjectName(QStringLiteral("edtReplace"));
        form->addRow(QStringLiteral("Re&place with:"), edtReplace);
    }
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    if (mode == Find) {
        auto* options = new QHBoxLayout;
        chkMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
        chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
        options->addWidget(chkMatchCase);
        auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
        auto* dirLay = new QHBoxLayout(direction);
        rbUp = new QRadioButton(QStringLiteral("&Up"), direction);
        rbUp->setObjectName(QStringLiteral("rbUp"));
        rbDown = new QRadioButton(QStringLiteral("&Down"), direction);
        rbDown->setObjectName(QStringLiteral("rbDown"));
        // Both radio buttons have the group box as parent, which makes them exclude each other;
        // checking one here means a direction is set from the start.
        rbDown->setChecked(true);
        dirLay->addWidget(rbUp);
        dirLay->addWidget(rbDown);
        options->addWidget(direction);
        left->addLayout(options);
    }
    left->addStretch(1);

    auto* buttons = new QVBoxLayout;
    // Adds one button to the right-hand column. QPushButton turns auto default on inside a dialog,
    // and a focused button would then take Enter away from Find Next, so it is switched off here.
    const auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnFindNext = button("btnFindNext", "&Find Next");
    btnFindNext->setDefault(true);
    connect(btnFindNext, &QPushButton::clicked, this, &TFindReplaceDialog::findNext);
    if (mode == Replace) {
        btnReplace = button("btnReplace", "&Replace");
        connect(btnReplace, &QPushButton::clicked, this, &TFindReplaceDialog::replace);
        btnReplaceAll = button("btnReplaceAll", "Replace &All");
        connect(btnReplaceAll, &QPushButton::clicked, this, &TFindReplaceDialog::replaceAll);
    }
    QPushButton* cancel = button("btnCancel", "Cancel");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);

    // Nothing to search for: the buttons wait for a text.
    const auto follow = [this] {
        // The text isn't trimmed, so a single space is enough to enable the buttons. In find mode
        // the two replace buttons are null, hence the test in the loop.
        const bool any = !edtFind->text().isEmpty();
        for (QPushButton* b : {btnFindNext, btnReplace, btnReplaceAll})
            if (b) b->setEnabled(any);
    };
    connect(edtFind, &QLineEdit::textChanged, this, follow);
    // textChanged reports changes only, so the state for the empty field at the start has to be
    // set by hand.
    follow();

    auto* lay = new QHBoxLayout(this);
    lay->addLayout(left, 1);
    lay->addLayout(buttons);
}

QString TFindReplaceDialog::findText() const {
    return edtFind->text();
}

// Find mode gives an empty string, the same as an empty replacement; mode() tells the two apart.
QString TFindReplaceDialog::replaceText() const {
    return edtReplace ? edtReplace->text() : QString();
}

bool TFindReplaceDialog::matchCase() const {
    return chkMatchCase && chkMatchCase->isChecked();
}

// Down is the answer unless Up exists and is checked, so replace mode, which has no radio buttons,
// reads as true.
bool TFindReplaceDialog::down() const {
    return !rbUp || !rbUp->isChecked();
}
