#pragma once

#include "core/session/sites.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// "Choose Site": the sites of the data folder's site list; OK switches the program to the
// chosen site's data folder (qv::SwitchSite) and closes once it works there.
class TfrmSite : public QDialog {
    Q_OBJECT
public:
    TfrmSite(qv::SiteSwitchSteps steps, QWidget* parent = nullptr);

    QListWidget* lboxSites = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OKBtnClick();

    qv::SiteSwitchSteps m_steps;
};

// Opens "Choose Site" over the main window; true when the program switched sites.
bool ShowChooseSite(QWidget* parent);
