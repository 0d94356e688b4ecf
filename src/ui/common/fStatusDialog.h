#pragma once

#include "core/common/progress.h"

#include <QDialog>

class QProgressBar;

// "Status Dialog": the window long jobs show while they work. The caption is the step text, the
// bar shows the caller's range, and Esc sets CancelRequested, which the job polls between steps.
// Core code sees it only as a qv::Progress.
class TfrmStatusDialog : public QDialog, public qv::Progress {
    Q_OBJECT
public:
    explicit TfrmStatusDialog(QWidget* owner = nullptr);

    QProgressBar* ProgressBar1 = nullptr;

    bool CancelRequested() const { return cancelled(); }
    // Shows the dialog without making it modal, centred on its owner; clears CancelRequested and
    // brings the program to the front.
    void showStatus();
    void StepIt() { setValue(value() + 1); }

    void setRange(int minimum, int maximum) override;
    void setValue(int value) override;
    void setText(const QString& text) override;
    void pump() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
};
