#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// The about box of the Help menu: product and maker, version and build, the maker's notice and
// the libraries the program is built on with their licences.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProductName = nullptr;
    QLabel* CompanyName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Build = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* lblLibraries = nullptr;
    QTableWidget* Libraries = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
