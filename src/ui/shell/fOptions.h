#pragma once

#include "core/session/options.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;

namespace qv {
class TDM;
}

// "Quorvin Configuration": the settings of the program on eight pages, the site list of the data
// folder and the class-time generator. The rules (checks, saving) are qv::ApplyOptions; this
// window fills its controls, applies the editing rules and shows what OK refused.
class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    // `dm` is the data module whose database a data folder change re-opens and whose class times
    // the two buttons make (none: those buttons say so).
    explicit TfrmOptions(qv::TDM* dm, QWidget* parent = nullptr);

    // The controls as they are now.
    qv::OptionsValues values() const;
    // Opens on a page (for the screenshots of each page and tests).
    void showPage(qv::OptionsPage page);
    // The help context of the current page (240 for the dialog itself).
    int currentHelpContext() const;
    // The font OK would save (set by the font button).
    const qv::ConfigFont& chosenFont() const { return m_font; }
    // Whether an edit, insert or delete in the site grid happened.
    bool sitesChanged() const { return m_sitesChanged; }

    QTabWidget* PageControl1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    // General
    QLineEdit* edtHelpFile = nullptr;
    QToolButton* btnHelpFile = nullptr;
    QLineEdit* edtHelpDesc = nullptr;
    QLineEdit* edtFont = nullptr;
    QToolButton* btnFont = nullptr;
    QCheckBox* cbShowSplash = nullptr;
    QCheckBox* cbNoLines = nullptr;
    QCheckBox* cbTeachMoreThanOnce = nullptr;
    QCheckBox* cbShowTips = nullptr;
    QCheckBox* cbSecurity = nullptr;
    QCheckBox* cbUsersReadOnly = nullptr;
    QCheckBox* cbTentative = nullptr;
    // Schedule
    QLineEdit* edtStart = nullptr;
    QLineEdit* edtEnd = nullptr;
    QLineEdit* edtInterval = nullptr;
    QListWidget* lbDays = nullptr;
    QPushButton* btnRecreate = nullptr;
    QPushButton* btnAddDaily = nullptr;
    QCheckBox* cbFractional = nullptr;
    QLineEdit* edtMinColWidth = nullptr;
    QLineEdit* edtMinRowHeight = nullptr;
    QGroupBox* rgSchedulingType = nullptr;
    QRadioButton* rbStudents = nullptr;
    QRadioButton* rbGroups = nullptr;
    QLineEdit* edtMaxScheduleTries = nullptr;
    QLineEdit* edtNewClassPostfixFormat = nullptr;
    // Schedule Script
    QPlainTextEdit* memScheduleScript = nullptr;
    // Site Editor
    QTableWidget* sgSites = nullptr;
    QMenu* pmSites = nullptr;
    QAction* Delete1 = nullptr;
    QAction* Insert1 = nullptr;
    // Data
    QCheckBox* cbAutoBackup = nullptr;
    QLineEdit* edtBackupInterval = nullptr;
    QLineEdit* diredtBackup = nullptr;
    QLineEdit* diredtDataLocation = nullptr;
    QCheckBox* cbDefaultDataLocation = nullptr;
    // Terms
    QLineEdit* edtStudentTerm = nullptr;
    QLineEdit* edtClassTerm = nullptr;
    QLineEdit* edtInstructorTerm = nullptr;
    QLineEdit* edtTermTerm = nullptr;
    QLineEdit* edtRoomTerm = nullptr;
    QPushButton* btnDefaults = nullptr;
    // E-mail
    QCheckBox* cbAuthentication = nullptr;
    QLineEdit* edtLoginID = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtHost = nullptr;
    QLineEdit* edtDefaultFromEMail = nullptr;
    QLineEdit* edtDomain = nullptr;
    QLineEdit* edtSMTPPort = nullptr;
    QCheckBox* cbNotifyOnDrop = nullptr;
    QCheckBox* cbUseMAPI = nullptr;
    QCheckBox* cbNotifyOnClassFull = nullptr;
    QCheckBox* cbNotifyOnClassEmpty = nullptr;
    // Reports
    QLineEdit* diredtReports = nullptr;

    void OKBtnClick();
    void cbSecurityClick();
    void cbUseMAPIClick();
    void cbAuthenticationClick();
    void btnFontClick();
    void btnHelpFileClick();
    void btnRecreateClick();
    void btnAddDailyClick();
    void btnDefaultsClick();
    void Delete1Click();
    void Insert1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGeneral();
    QWidget* buildSchedule();
    QWidget* buildScript();
    QWidget* buildSites();
    QWidget* buildData();
    QWidget* buildTerms();
    QWidget* buildMail();
    QWidget* buildReports();
    QLineEdit* integerEdit(const char* name, const char* hint = nullptr);
    QWidget* folderEdit(QLineEdit*& edit, const char* name, const char* hint);
    QLabel* label(const char* name, const char* text, QWidget* buddy);
    void fill(const qv::OptionsValues& v);
    void loadSites(const QList<qv::SiteEntry>& sites);
    QList<qv::SiteEntry> gridSites() const;
    void integerEdited(QLineEdit* edit);
    void timeLeft(QLineEdit* edit);
    void addSiteRow();

    qv::TDM* m_dm = nullptr;
    qv::ConfigFont m_font;
    bool m_sitesChanged = false;
    bool m_filling = false;
    QList<QLabel*> m_mailLabels; // the labels that follow "Use MAPI"
    QLabel* m_loginLabel = nullptr;
    QLabel* m_passwordLabel = nullptr;
};

// Opens the options dialog over `parent`; true when it closed with OK (the settings were saved).
// Users other than administrators get the refusal instead.
bool ShowOptions(QWidget* parent, qv::TDM* dm);
