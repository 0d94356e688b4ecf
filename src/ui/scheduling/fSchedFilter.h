#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace qv {
class TDM;
class TSchedule;
} // namespace qv

// "Schedule Filter": one key (class, room, student or group, instructor, or a typed SQL
// condition) and the term or date restriction of the timetable. OK stores them into the filter;
// Cancel changes nothing.
class TfrmSchedFilter : public QDialog {
    Q_OBJECT
public:
    // Reads the key lists from the database (throws qv::EngineError) and shows the filter.
    TfrmSchedFilter(qv::TDM& dm, qv::TSchedule& schedule, QWidget* parent = nullptr);

    QLabel* lblClass = nullptr;
    QComboBox* cboClass = nullptr;
    QLabel* lblRoom = nullptr;
    QComboBox* cboRoom = nullptr;
    QLabel* lblStudent = nullptr;
    QComboBox* cboStudent = nullptr;
    QLabel* lblInstructor = nullptr;
    QComboBox* cboInstructor = nullptr;
    QGroupBox* rgDateFilter = nullptr; // "Term" (0) or "Date" (1)
    QRadioButton* rbTerm = nullptr;
    QRadioButton* rbDate = nullptr;
    QLabel* lblTerm = nullptr;
    QComboBox* cboTerm = nullptr;
    QLabel* lblDate = nullptr;
    QDateEdit* dtpDate = nullptr;
    QLabel* lblSQL = nullptr;
    QPlainTextEdit* memSQL = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    int dateFilterIndex() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* keyBox(QLabel*& label, const QString& name, const QString& caption);
    void fillLists();
    void showFilter();
    // Only one key at a time: the others are emptied, and the term follows the class.
    void keepOnly(QComboBox* source);
    void followClassTerm();
    void dateFilterChanged();
    void btnOKClick();

    qv::TDM& m_dm;
    qv::TSchedule& m_schedule;
    bool m_setting = false;
};

// Shows the dialog for the run's filter and data module; true when the user pressed OK (the
// caller then rebuilds the timetable). A data store that cannot be read is reported.
bool ShowScheduleFilter(QWidget* parent = nullptr);
