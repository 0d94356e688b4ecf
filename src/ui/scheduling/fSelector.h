#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// "Selector": picks several items of a list, as a comma list.
class TfrmSelector : public QDialog {
    Q_OBJECT
public:
    // An item is preselected when it equals one of the fields of `current` split at commas
    // (fields trimmed; a field in double quotes may hold commas).
    TfrmSelector(const QStringList& items, const QString& current, QWidget* parent = nullptr);

    QListWidget* lbSelections = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The selected items in list order joined by ",".
    QString selection() const;
};

// The class types the user picks from the ClassTypes table, starting from the comma list
// `current`; `current` unchanged when the user cancels (or the table cannot be read, which is
// reported).
QString PickClassTypes(const QString& current, QWidget* parent = nullptr);
