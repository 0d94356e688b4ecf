/*
 * Shows the progress of a job that runs on the interface thread. The job drives it through the
 * qv::Progress calls, each of which updates the base object and then the widget. Esc only records
 * a cancel request, and it can arrive only while pump lets events through.
 */
#include "ui/common/fStatusDialog.h"
#include "ui/common/windowlanguage.h"

#include "ui/common/programfont.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmStatusDialog::TfrmStatusDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmStatusDialog"));
    qv::KeepOwnCaption(this); // the caption is the status text
    setWindowTitle(QStringLiteral("Status Dialog"));
    setModal(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    qv::ApplyProgramFont(this);
}

void TfrmStatusDialog::showStatus() {
    resetCancel();
    // The size must be final before centring, since the position is computed from rect(). An owner
    // centred at (800, 500) and a dialog of 400 by 60 give (601, 471).
    adjustSize();
    if (QWidget* owner = parentWidget()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        move(centre - rect().center());
    }
    show();
    raise();
    activateWindow();
    QApplication::setActiveWindow(this);
    pump();
}

void TfrmStatusDialog::setRange(int minimum, int maximum) {
    qv::Progress::setRange(minimum, maximum);
    // A maximum below the minimum becomes the minimum: 5 and 3 give the bar 5 to 5.
    ProgressBar1->setRange(minimum, qMax(minimum, maximum));
}

void TfrmStatusDialog::setValue(int value) {
    qv::Progress::setValue(value);
    // QProgressBar ignores values outside its range, so they are clamped: 12 in a range of 0 to 10
    // shows a full bar.
    ProgressBar1->setValue(qBound(ProgressBar1->minimum(), value, ProgressBar1->maximum()));
}

void TfrmStatusDialog::setText(const QString& text) {
    qv::Progress::setText(text);
    setWindowTitle(text);
}

void TfrmStatusDialog::pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void TfrmStatusDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancel();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Esc must not close the dialog under the job that still runs; it only asks the job to stop.
void TfrmStatusDialog::reject() {
    cancel();
}
