#pragma once

#include <QWidget>

class QLabel;

// The borderless window shown while the program opens its data. Closing it deletes it.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    // Shows the window centred on the screen and paints it at once.
    void showNow();

    QLabel* lblMaker = nullptr;
    QLabel* lblProduct = nullptr;
    QLabel* Image1 = nullptr;
};
