/*
 * Fills a list with the site names whenever the dialog is shown and hands the chosen row number,
 * not the name, to qv::SwitchSite along with the callbacks it was built with. ShowChooseSite
 * supplies those callbacks for login, data manager and main window, so the dialog needs no
 * knowledge of them. The outcome travels back as the modal result: it is Accepted after SwitchSite
 * reports Switched, and ShowChooseSite turns that into its bool.
 */
#include "ui/shell/fSite.h"

#include "ui/common/help.h"
#include "ui/common/programfont.h"
#include "ui/datamanager/fTables.h"
#include "ui/security/logincommands.h"
#include "ui/shell/fMain.h"

#include "core/common/prompter.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TfrmSite::TfrmSite(qv::SiteSwitchSteps steps, QWidget* parent) : QDialog(parent), m_steps(std::move(steps)) {
    setObjectName(QStringLiteral("frmSite"));
    setWindowTitle(qv::TranslateText(QStringLiteral("Choose Site")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { qv::ShowHelpContext(qv::HelpMainWindow); });
    lboxSites = new QListWidget(this);
    lboxSites->setObjectName(QStringLiteral("lboxSites"));
    OKBtn = new QPushButton(qv::TranslateText(QStringLiteral("&OK")), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(qv::TranslateText(QStringLiteral("Switch to the selected site")));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(qv::TranslateText(QStringLiteral("&Cancel")), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &TfrmSite::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // A double click takes the same path as OK, so the checks in OKBtnClick cover both.
    connect(lboxSites, &QListWidget::itemDoubleClicked, this, &TfrmSite::OKBtnClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lboxSites);
    layout->addLayout(buttons);
    qv::ApplyProgramFont(this);
    resize(217, 169);
}

void TfrmSite::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateWindow();
    raise();
    QStringList names;
    qv::LoadSiteNames(names);
    // Without the clear, showing the dialog again would append the names a second time. The row
    // order must stay as loaded, because OKBtnClick passes the row as the site index.
    lboxSites->clear();
    lboxSites->addItems(names);
}

void TfrmSite::OKBtnClick() {
    qv::TDM* dm = qv::TDM::instance();
    // currentRow() is -1 while no row is current; the dialog then stays open and nothing is
    // switched.
    if (!dm || lboxSites->currentRow() < 0) return;
    // With any other result the dialog stays open, so the user can pick another site or cancel.
    if (qv::SwitchSite(*dm, lboxSites->currentRow(), m_steps) == qv::SiteSwitch::Switched) accept();
}

bool ShowChooseSite(QWidget* parent) {
    qv::SiteSwitchSteps steps;
    steps.Login = [] {
        // The main window is looked up when the step runs, not captured; if there is none, the
        // login counts as failed.
        TfrmMain* w = TfrmMain::instance();
        return w && w->loginCommands()->Login() == qv::BtnOk;
    };
    steps.OpenDataManager = [parent] { ShowDataManager(parent); };
    steps.RefreshMainWindow = [] {
        if (TfrmMain* w = TfrmMain::instance()) w->RefreshControls();
    };
    TfrmSite dialog(std::move(steps), parent);
    return dialog.exec() == QDialog::Accepted;
}
