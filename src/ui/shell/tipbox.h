#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

// The tip window: one tip at a time, "&Next Tip" to go on, "OK" (also Enter and Esc) goes on and
// closes. It works on its own copy of the tips and its own current number.
class TTipOfTheDayForm : public QDialog {
    Q_OBJECT
public:
    TTipOfTheDayForm(const QStringList& tips, int current, bool showOnStart, QWidget* parent = nullptr);

    int current() const { return m_current; }
    bool showOnStart() const;
    // The tip shown (translated).
    QString shownTip() const;

    void btnNextClick();
    void btnOKClick();

    QLabel* lblHeading = nullptr;
    QLabel* lblTip = nullptr;
    QCheckBox* chkShowOnStart = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void reject() override;

private:
    void showTip();

    QStringList m_tips;
    int m_current;
};
