#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// "Day select": picks the days of a days text ("Mo,We,Fr").
class TfrmDaySelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDaySelect(const QString& days, QWidget* parent = nullptr);

    QListWidget* lboxDays = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The selected day codes in week order, joined by "," without blanks.
    QString days() const;
};

// The days text the user picks, starting from `days` (a day is preselected when its code occurs
// anywhere in it); `days` unchanged when the user cancels.
QString PickDays(const QString& days, QWidget* parent = nullptr);
