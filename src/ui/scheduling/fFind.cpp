/*
 * Asks for a class and a classification, lets the student finder search for them, and steps the
 * timetable filter through the hits. The dialog and the Find Next command work on the same finder
 * object: Find leaves its result there, and FindNextStudent takes the next student from it into
 * the schedule. The dialog itself therefore never touches the filter, and a search has to come
 * before the steps through its hits.
 */
#include "ui/scheduling/fFind.h"

#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/studentfinder.h"
#include "core/security/secure.h"
#include "ui/common/help.h"
#include "ui/common/programfont.h"
#include "ui/common/showerror.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace qv;

TfrmFind::TfrmFind(TDM& dm, StudentFinder& finder, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_finder(finder) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find Student"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    edtClass = new QLineEdit(this);
    edtClass->setObjectName(QStringLiteral("edtClass"));
    // The label uses the configured word for a class; without a loaded configuration it reads
    // "Class:".
    lblClass =
        new QLabel((hasConfig() ? config().ClassTerm : QStringLiteral("Class")) + QLatin1Char(':'), this);
    lblClass->setObjectName(QStringLiteral("lblClass"));
    lblClass->setBuddy(edtClass);
    edtClassification = new QLineEdit(this);
    edtClassification->setObjectName(QStringLiteral("edtClassification"));
    lblClassification = new QLabel(QStringLiteral("Classification:"), this);
    lblClassification->setObjectName(QStringLiteral("lblClassification"));
    lblClassification->setBuddy(edtClassification);

    btnFind = new QPushButton(QStringLiteral("&Find"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setToolTip(QStringLiteral("Find student"));
    btnFind->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    // Find is not tied to accept() directly, because only a search with a hit may close the
    // dialog.
    connect(btnFind, &QPushButton::clicked, this, &TfrmFind::btnFindClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(lblClass, edtClass);
    form->addRow(lblClassification, edtClassification);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnFind);
    buttons->addWidget(btnCancel);
    auto* body = new QVBoxLayout(this);
    body->addLayout(form);
    body->addStretch(1);
    body->addLayout(buttons);
    resize(340, 130);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { ShowHelpContext(HelpFindStudent); });
    ApplyProgramFont(this);
}

void TfrmFind::btnFindClick() {
    int found = 0;
    // An error has been shown by now; the dialog stays open with both texts, so the user can try
    // again.
    if (!RunShowingErrors([&] { found = m_finder.Find(m_dm, edtClass->text(), edtClassification->text()); }))
        return;
    if (found == 0) {
        MsgBox(StudentFinder::NoMoreText(), MsgIcon::Warning);
        return;
    }
    accept();
}

bool FindStudent(QWidget* parent) {
    // Asked before the dialog is made; an empty text means that the search is allowed.
    if (const QString refused = RefusalText(Guarded::StudentSearch); !refused.isEmpty()) {
        MsgBox(refused, MsgIcon::Warning);
        return false;
    }
    TDM* dm = TDM::instance();
    if (!dm) return false;
    TfrmFind dialog(*dm, studentFinder(), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The search only collected the hits, so this step puts the first one into the filter. The
    // result can still be false after an accepted dialog, for example when there is no schedule.
    return FindNextStudent();
}

bool FindNextStudent() {
    // schedule() is asked for only when one exists.
    if (!hasSchedule()) return false;
    return studentFinder().FindNext(schedule());
}
