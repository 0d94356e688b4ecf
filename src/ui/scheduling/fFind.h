#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {
class StudentFinder;
class TDM;
class TSchedule;
} // namespace qv

// "Find Student": searches students by a part of a class key and of their classifications.
// Find closes the dialog when somebody was found; otherwise the no-more warning keeps it open.
class TfrmFind : public QDialog {
    Q_OBJECT
public:
    TfrmFind(qv::TDM& dm, qv::StudentFinder& finder, QWidget* parent = nullptr);

    QLabel* lblClass = nullptr;
    QLineEdit* edtClass = nullptr;
    QLabel* lblClassification = nullptr;
    QLineEdit* edtClassification = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnFindClick();

    qv::TDM& m_dm;
    qv::StudentFinder& m_finder;
};

// The Find Student command: refused to an ordinary user under security (with its warning);
// otherwise the dialog, and on success Find Next at once. True when the filter changed (the
// caller rebuilds the timetable).
bool FindStudent(QWidget* parent = nullptr);
// The Find Next command: the next found student into the filter, or the no-more warning. The
// caller rebuilds the timetable in both cases; true when the filter changed.
bool FindNextStudent();
