#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {
class TDM;
}

// "Login Dialog": a login ID (typed, or chosen from the Security table's login IDs) and its
// password. OK closes the dialog only for a matching pair and sets the security state; a wrong
// password or an unknown login ID keeps it open with its warning. After five wrong passwords in a
// row for a login ID each further try of it waits a few seconds, and the warning says so.
class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(qv::TDM& dm, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* LoginID = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OKBtnClick();
    void fillLoginIDs();
    // The administrator's first login: the new password twice, then logged in.
    bool setFirstAdministratorPassword();
    void loggedIn(const QString& login);

    qv::TDM& m_dm;
};
