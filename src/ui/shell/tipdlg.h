#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;
class TTipOfTheDayForm;

// The main window's tip of the day: the tips, whether they are shown at start and the next one.
class TTipOfTheDayDlg : public QObject {
    Q_OBJECT
public:
    explicit TTipOfTheDayDlg(QObject* parent = nullptr);

    QStringList Tips;
    bool ShowOnStart = true;
    quint16 StartingTip = 1;

    // Shows the tip window over parent when ShowOnStart is set; afterwards ShowOnStart is the
    // check box and StartingTip the tip after the last one seen. `shown` (for tests) runs once
    // the window is up and may close it.
    void Execute(QWidget* parent, const std::function<void(TTipOfTheDayForm&)>& shown = {});
};
