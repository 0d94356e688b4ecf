#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {
class TDM;
}

// "Change Password": the old password and the new one twice. OK changes the password of the
// logged-in user and closes with "Password changed."; a mismatch, a blank or a wrong old
// password keeps it open with its warning.
//
// In the first-password form (no old password) it sets the password of a login that has none
// yet: the administrator's first login without a deployment password.
class TfrmChangePassword : public QDialog {
    Q_OBJECT
public:
    enum class Form { Change, FirstPassword };
    TfrmChangePassword(qv::TDM& dm, const QString& loginId, QWidget* parent = nullptr,
                       Form form = Form::Change);

    QLabel* lblOldPassword = nullptr;
    QLineEdit* edtOldPassword = nullptr;
    QLabel* lblNewPassword = nullptr;
    QLineEdit* edtNewPassword = nullptr;
    QLabel* lblNewPassword2 = nullptr;
    QLineEdit* edtNewPassword2 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

private:
    void btnOKClick();

    qv::TDM& m_dm;
    QString m_loginId;
    Form m_form;
};

// The Change Password command: the dialog for the logged-in user.
void ShowChangePassword(QWidget* parent);
