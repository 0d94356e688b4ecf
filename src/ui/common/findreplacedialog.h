#pragma once

// The find and replace dialog of a window: a modeless box with the text to find, in replace mode
// the replacement, and in find mode the direction and match case. Its buttons only signal; the
// window does the searching.
//
//   auto* d = new TFindReplaceDialog(TFindReplaceDialog::Find, this);
//   connect(d, &TFindReplaceDialog::findNext, this, [=] { ... d->findText() ... });
//   d->show();

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    enum Mode { Find, Replace };
    explicit TFindReplaceDialog(Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    QString findText() const;
    QString replaceText() const;
    bool matchCase() const;
    bool down() const;

    QLineEdit* edtFind = nullptr;
    QLineEdit* edtReplace = nullptr; // replace mode only
    QCheckBox* chkMatchCase = nullptr; // find mode only
    QRadioButton* rbUp = nullptr;      // find mode only
    QRadioButton* rbDown = nullptr;
    QPushButton* btnFindNext = nullptr;
    QPushButton* btnReplace = nullptr;    // replace mode only
    QPushButton* btnReplaceAll = nullptr; // replace mode only

signals:
    void findNext();
    void replace();
    void replaceAll();

private:
    Mode m_mode;
};
