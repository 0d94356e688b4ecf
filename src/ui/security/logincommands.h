#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Logging in and out and changing the password: the main window's Login1, Logout1 and
// ChangePassword1, and the login that start-up asks for while security is on. The commands do
// not know the window: they tell it through signals that the login state changed (it then
// applies the rights to its commands and shows who is logged in) or that it should close.
class TLoginCommands : public QObject {
    Q_OBJECT
public:
    explicit TLoginCommands(QWidget* parent);

    // The login dialog over the parent; qv::BtnOk when somebody logged in, else qv::BtnCancel
    // (also without the security file, after its warning).
    int Login();
    // Login; a cancelled login closes the window, which ends the program.
    void Login1Click();
    // Nobody logged in any more, then the login again.
    void Logout1Click();
    void ChangePassword1Click();

signals:
    void loginStateChanged();
    void closeRequested();

private:
    QPointer<QWidget> m_parent;
};
