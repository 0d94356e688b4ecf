/*
 * Fetches one address into a file while a small window shows the progress, and holds the caller
 * until the transfer ends. DownloadFile checks the address, opens the target, starts the request
 * and waits in a local event loop, while handlers on the reply write the chunks and note a
 * failure. After the loop one chain of tests either picks the message to show or commits the file.
 * The data goes into a temporary file first, so the target changes only at the commit.
 */
#include "ui/shell/fDownloadDialog.h"

#include "core/common/prompter.h"
#include "core/common/updatecheck.h"
#include "core/config/translate.h"
#include "ui/common/windowlanguage.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QSaveFile>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// Far above a versions file or a set-up; a longer reply is not what was asked for.
constexpr qint64 MaxDownload = 512LL * 1024 * 1024;
} // namespace

TfrmDownloadDialog::TfrmDownloadDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDownloadDialog"));
    setWindowTitle(QStringLiteral("Downloading..."));
    // The flags ask for no close button, so the title bar offers no way to cancel.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setVisible(false);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel = new QLabel(StatusBar1);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    qv::KeepOwnCaption(StatusPanel);
    StatusBar1->addWidget(StatusPanel, 1);
    auto* body = new QVBoxLayout(this);
    body->addStretch(1);
    body->addWidget(ProgressBar1);
    body->addStretch(1);
    body->addWidget(StatusBar1);
    body->setContentsMargins(12, 12, 0, 0);
    setFixedSize(334, 123);
    HTTP1 = new QNetworkAccessManager(this);
    HTTP1->setObjectName(QStringLiteral("HTTP1"));
}

void TfrmDownloadDialog::setStatus(const QString& text) {
    StatusPanel->setText(text);
}

QString TfrmDownloadDialog::status() const {
    return StatusPanel->text();
}

namespace qv {

bool DownloadFile(const QString& url, const QString& file, QWidget* parent) {
    const QUrl address(url);
    QString why;
    // Tested before the window appears, so a refused address shows only its reason.
    if (!IsAllowedDownloadUrl(address, &why)) {
        MsgBox(why, MsgIcon::Warning);
        return false;
    }
    TfrmDownloadDialog dialog(parent);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    dialog.setStatus(TranslateText(QStringLiteral("Loading")));
    dialog.ProgressBar1->setVisible(true);

    QSaveFile target(file);
    // Opened before the request, so a folder that cannot be written to costs no network traffic.
    if (!target.open(QIODevice::WriteOnly)) {
        MsgBox(target.errorString(), MsgIcon::Warning);
        return false;
    }
    QNetworkRequest request(address);
    // Redirects are followed except from https to http. The address finally reached is tested
    // again after the transfer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Thirty seconds without any bytes moving end the transfer; a slow one that keeps moving goes
    // on.
    request.setTransferTimeout(30000);
    QNetworkReply* reply = dialog.HTTP1->get(request);
    QString failure;
    bool announced = false;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &dialog, [&] {
        const qint64 size = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // A reply without a length gives 0 here and is not announced. The flag keeps the message
        // to one, as the headers can be reported more than once.
        if (size > 0 && !announced) {
            announced = true;
            dialog.setStatus(TranslateText(QStringLiteral("Transfering:")) + u' ' + QString::number(size));
        }
    });
    // The handlers hold this function's locals by reference, which works because the function
    // stays in its event loop while they run.
    QObject::connect(reply, &QNetworkReply::readyRead, &dialog, [&] {
        const QByteArray chunk = reply->readAll();
        // Tested before writing, so the chunk that would cross the limit is not stored. The limit
        // is 536870912 bytes: at position 536870000 a chunk of 912 still fits and one of 913 stops
        // the download.
        if (target.pos() + chunk.size() > MaxDownload) {
            // Set before abort(), which ends the wait, so the first test after the loop finds this
            // text instead of the reply's own cancellation error.
            failure = TranslateText(QStringLiteral("The download is larger than expected and was stopped."));
            reply->abort();
            return;
        }
        if (target.write(chunk) != chunk.size()) {
            failure = target.errorString();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &dialog, [&](qint64 received, qint64 total) {
        // The total is -1 when the server gives no length; then only the count is shown. Otherwise
        // 250 of 1000 bytes sets the bar to 25.
        if (total > 0) {
            dialog.ProgressBar1->setValue(int(received * 100 / total));
            dialog.setStatus(QString::number(received) + u' ' + TranslateText(QStringLiteral("bytes of")) +
                             u' ' + QString::number(total) + u' ' + TranslateText(QStringLiteral("bytes.")));
        } else {
            dialog.setStatus(QString::number(received) + u' ' + TranslateText(QStringLiteral("bytes.")));
        }
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not signal again, and the loop would wait for ever.
    // User input is held back so that no other command starts meanwhile.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    // The status is 0 when no HTTP answer came, as with an unknown host, and the network's error
    // text is shown. A 404 is an answer, so its number and reason are shown.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok = false;
    if (!failure.isEmpty()) {
        MsgBox(failure, MsgIcon::Warning);
    } else if (reply->error() != QNetworkReply::NoError && status == 0) {
        MsgBox(reply->errorString(), MsgIcon::Warning);
    } else if (status != 200) {
        QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // HTTP/2 answers carry no reason phrase.
        if (reason.isEmpty()) reason = reply->errorString();
        MsgBox(QString::number(status) + u' ' + reason, MsgIcon::Warning);
    } else if (!IsAllowedDownloadUrl(reply->url(), &why)) {
        MsgBox(why, MsgIcon::Warning); // redirected somewhere the program does not fetch from
    } else {
        target.write(reply->readAll());
        // The commit puts the temporary file in the target's place.
        ok = target.commit();
        if (!ok) MsgBox(target.errorString(), MsgIcon::Warning);
    }
    // The body of an error page was written like any other data; this discards it and keeps an
    // earlier file of that name.
    if (!ok) target.cancelWriting();
    dialog.setStatus(TranslateText(QStringLiteral("Done")));
    dialog.ProgressBar1->setValue(0);
    dialog.ProgressBar1->setVisible(false);
    reply->deleteLater();
    dialog.close();
    return ok;
}

} // namespace qv
