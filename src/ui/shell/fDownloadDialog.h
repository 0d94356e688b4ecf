#pragma once

#include <QDialog>

class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QStatusBar;

// The progress window of a download: a progress bar (hidden until the transfer starts) and a
// one-panel status bar.
class TfrmDownloadDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDownloadDialog(QWidget* parent = nullptr);

    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel = nullptr;
    QNetworkAccessManager* HTTP1 = nullptr;

    void setStatus(const QString& text);
    QString status() const;
};

namespace qv {
// Downloads an address into a file with the progress window over parent. Only https addresses
// (and plain http to this computer) are fetched. A reply other than 200 shows its status text,
// a failed transfer its error; both give false and leave an existing file as it was. The file is
// stored as data and never run.
bool DownloadFile(const QString& url, const QString& file, QWidget* parent = nullptr);
} // namespace qv
