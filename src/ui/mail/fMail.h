#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "Mailer": the one window a user sends mail from. It fills itself from the configuration's next
// message (TMail: Recipient, Subject, Body, Attachment) each time it is shown; "&Mail" runs the
// send step, not silently, with the SMTP dialogue in the info box; "&OK" closes. It can send
// several times.
//
//   qv::MailInteractively(this, address, subject, body, archivePath);   // e.g. a backup by mail
class TfrmMail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMail(QWidget* parent = nullptr);

    QLineEdit *edtEMail = nullptr, *edtCC = nullptr, *edtBCC = nullptr, *edtSubj = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* edtFile = nullptr;
    QToolButton* btnBrowse = nullptr;
    QPlainTextEdit* DisplayMemo = nullptr;
    QPushButton* SpeedButton1 = nullptr; // "&Mail"
    QPushButton* SpeedButton2 = nullptr; // "&OK"

    // Fills the boxes from the configuration's next message (CC and BCC emptied).
    void FillFromConfig();
    // The send step with the boxes' texts; true when the message was handed over.
    bool SpeedButton1Click();
    // The attachment chooser ("Browse"); the chosen file must exist.
    void BrowseClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* label(const char* name, const char* text, QWidget* buddy);
};

namespace qv {

// Fills the configuration's next message (sender by the notice sender rule) and shows the mail
// window modally over `parent`; the attachment is cleared when it closes.
void MailInteractively(QWidget* parent, const QString& recipient, const QString& subject, const QString& body,
                       const QString& attachment = {});

} // namespace qv
