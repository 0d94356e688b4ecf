/*
 * Lets the user edit and send the message held in config().Mail. MailInteractively() must fill
 * that record before it creates the window, because the window has no other input:
 * FillFromConfig() copies the record into the boxes on construction and again on showing. The Mail
 * button builds a MailMessage from the boxes and passes it to SendMailMessage() together with the
 * settings of the same record. What the user types is not written back to the configuration.
 */
#include "ui/mail/fMail.h"
#include "ui/common/windowlanguage.h"

#include "core/common/busycursor.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/mail/Email.h"
#include "ui/common/programfont.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qv;

namespace {

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

TfrmMail::TfrmMail(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMail"));
    qv::KeepOwnCaption(this); // "Mailer - " and the recipient
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    edtEMail = edit(this, "edtEMail");
    edtCC = edit(this, "edtCC");
    edtBCC = edit(this, "edtBCC");
    edtSubj = edit(this, "edtSubj");
    edtFile = edit(this, "edtFile");
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    btnBrowse->setToolTip(TranslateText(QStringLiteral("Browse")));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    DisplayMemo = new QPlainTextEdit(this);
    DisplayMemo->setObjectName(QStringLiteral("DisplayMemo"));
    DisplayMemo->setReadOnly(true);
    DisplayMemo->setToolTip(TranslateText(QStringLiteral("This memo shows info messages")));
    DisplayMemo->setMaximumHeight(110);

    SpeedButton1 = new QPushButton(TranslateText(QStringLiteral("&Mail")), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(TranslateText(QStringLiteral("Send the e-mail")));
    // No push button here is a default or auto-default one, so Enter in one of the line edits
    // neither sends the mail nor closes the window.
    SpeedButton1->setAutoDefault(false);
    SpeedButton2 = new QPushButton(TranslateText(QStringLiteral("&OK")), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAutoDefault(false);

    auto* file = new QHBoxLayout;
    file->addWidget(edtFile, 1);
    file->addWidget(btnBrowse);

    auto* fields = new QGridLayout;
    fields->addWidget(label("lblEMail", "E-Mail:", edtEMail), 0, 0);
    fields->addWidget(edtEMail, 0, 1);
    fields->addWidget(label("lblCC", "CC:", edtCC), 1, 0);
    fields->addWidget(edtCC, 1, 1);
    fields->addWidget(label("lblBCC", "BCC:", edtBCC), 2, 0);
    fields->addWidget(edtBCC, 2, 1);
    fields->addWidget(label("lblSubj", "Subject:", edtSubj), 3, 0);
    fields->addWidget(edtSubj, 3, 1);
    fields->addWidget(label("lblFile", "Attachment:", edtFile), 4, 0);
    fields->addLayout(file, 4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);

    auto* body = new QVBoxLayout(this);
    body->addLayout(fields);
    body->addWidget(Memo1, 1);
    body->addWidget(DisplayMemo);
    body->addLayout(buttons);
    resize(640, 520);
    ApplyProgramFont(this);
    // The body is sent in lines of at most 75 characters; the box shows that width at least.
    Memo1->setMinimumWidth(Memo1->fontMetrics().horizontalAdvance(QString(76, u'n')));

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnBrowse, &QToolButton::clicked, this, &TfrmMail::BrowseClick);
    // Filling here as well gives the boxes their texts even before the window is first shown.
    FillFromConfig();
}

// Translates the caption itself, so callers pass the plain English text. The buddy widget has to
// be created before this is called.
QLabel* TfrmMail::label(const char* name, const char* text, QWidget* buddy) {
    auto* l = new QLabel(TranslateText(QString::fromUtf8(text)), this);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

// Without a configuration the boxes keep what they hold. CC and BCC have no source in the record
// and are emptied, so copies typed for one mail do not carry over to the next showing.
void TfrmMail::FillFromConfig() {
    if (!hasConfig()) return;
    const TMail& m = config().Mail;
    setWindowTitle(TranslateText(QStringLiteral("Mailer")) + QStringLiteral(" - ") + m.Recipient);
    edtEMail->setText(m.Recipient);
    edtSubj->setText(m.Subject);
    Memo1->setPlainText(m.Body);
    edtCC->clear();
    edtBCC->clear();
    edtFile->setText(m.Attachment);
}

// Filled before the base class handles the event, so the window comes up with the current message.
void TfrmMail::showEvent(QShowEvent* event) {
    FillFromConfig();
    QDialog::showEvent(event);
}

// Sends what the boxes hold at this moment, except the sender: the window has no box for it, so it
// comes from the settings. Without a configuration it returns false before anything is changed.
bool TfrmMail::SpeedButton1Click() {
    if (!hasConfig()) return false;
    const TMail& settings = config().Mail;
    MailMessage m;
    m.To = edtEMail->text();
    m.CC = edtCC->text();
    m.BCC = edtBCC->text();
    m.From = settings.FromAddress;
    m.Subject = edtSubj->text();
    m.Body = Memo1->toPlainText();
    // Trimmed so that a box holding only spaces counts as no attachment.
    m.Attachment = edtFile->text().trimmed();
    // What is sent is what the box shows.
    const QString wrapped = WrapMailBody(m.Body);
    // Replaced only when the wrapping changed something, because setPlainText() also resets the
    // cursor and the undo history.
    if (wrapped != m.Body) Memo1->setPlainText(wrapped);
    m.Body = wrapped;

    // The callback below runs the event loop so that each progress line is painted during the
    // send. The disabled button and the exclusion of user input keep a second send from starting
    // inside the first.
    SpeedButton1->setEnabled(false);
    bool sent = false;
    {
        BusyCursor busy;
        sent = SendMailMessage(settings, m, false, [this](const QString& line) {
            DisplayMemo->appendPlainText(line);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    SpeedButton1->setEnabled(true);
    // A failed send adds no line here; the user then sees only what the callback has written.
    if (sent) DisplayMemo->appendPlainText(TranslateText(QStringLiteral("Mail sent.")));
    return sent;
}

// Opens in the folder of the current attachment, with a relative name resolved against the working
// directory. Cancelling leaves the box as it was.
void TfrmMail::BrowseClick() {
    QFileDialog dialog(this, TranslateText(QStringLiteral("Browse")), QFileInfo(edtFile->text()).absolutePath(),
                       TranslateText(QStringLiteral("All files")) + QStringLiteral(" (*)"));
    dialog.setObjectName(QStringLiteral("dlgBrowse"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtFile->setText(dialog.selectedFiles().first());
}

namespace qv {

void MailInteractively(QWidget* parent, const QString& recipient, const QString& subject, const QString& body,
                       const QString& attachment) {
    // The record is used without a hasConfig() test, so a configuration must be loaded before this
    // is called.
    TMail& mail = config().Mail;
    mail.Recipient = recipient;
    mail.FromAddress = NoticeSender(mail);
    mail.Subject = subject;
    mail.Body = body;
    mail.Attachment = attachment;
    TfrmMail window(parent);
    window.exec();
    // Cleared however the window was closed, or a mailer opened later would start with this file
    // attached. Recipient, subject and body stay in the record until the next call.
    config().Mail.Attachment.clear();
}

} // namespace qv
