#pragma once

#include "core/records/attendance.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TOptionalDateEdit;
class TStudentSelector;

namespace qv {
class TDM;
}

// "Attendance Entry Screen": on which date a student attended which class, per instructor and
// student. The grid lists the rows of the instructor and student chosen above it; New and Edit
// open the record fields below it, Save checks and stores them.
class TfrmAttendance : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAttendance(qv::TDM& dm, QWidget* parent = nullptr);

    QComboBox* cboInstructor = nullptr;
    TStudentSelector* cboStudent = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QLabel* lblTotals = nullptr;
    QComboBox* cboInstructorID = nullptr;
    TStudentSelector* cboStudentID = nullptr;
    TOptionalDateEdit* dtpAttendanceDate = nullptr;
    QComboBox* cboClassID = nullptr;
    QLineEdit* edtNote = nullptr;
    QCheckBox* chkPartialDay = nullptr;
    QPushButton *btnNew = nullptr, *btnEdit = nullptr, *btnSave = nullptr, *btnDelete = nullptr,
                *btnHelp = nullptr, *btnClose = nullptr;

    void btnNewClick();
    void btnEditClick();
    bool Save(); // false after a warning or a refused write; the row stays in edit
    void btnDeleteClick();
    bool editing() const { return m_editing; }
    int rowCount() const { return int(m_rows.size()); }

private:
    void selectorsChanged();
    void fillGrid(std::optional<qint64> select = std::nullopt);
    void showRow(int row);
    void setEditing(bool on);
    void fillClassLookup();
    void fillInstructorLookup();
    qv::AttendanceEntry entry() const;
    void fieldEdited();

    qv::TDM& m_dm;
    QList<qv::AttendanceRow> m_rows;
    bool m_editing = false;
    bool m_modified = false;
    std::optional<qint64> m_rowId;
    int m_loading = 0;
};

// "Manage A&ttendance": refuses an ordinary user while UsersReadOnly is set, else shows the window.
void ShowAttendance(QWidget* parent);
