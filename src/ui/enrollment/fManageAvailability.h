#pragma once

#include "core/enrollment/availabilityrows.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TOptionalDateEdit;

namespace qv {
class TDM;
}

// "Manage Availability": the days, time windows and date ranges in which an instructor, a room
// or a student (or group) can be booked. One entity at a time, chosen in one of the three lists;
// its rows are listed in the grid and edited in the fields below it.
class TfrmManageAvailability : public QDialog {
    Q_OBJECT
public:
    explicit TfrmManageAvailability(qv::TDM& dm, QWidget* parent = nullptr);

    QLabel *lblInstructor = nullptr, *lblRoom = nullptr, *lblStudent = nullptr;
    QComboBox *cboInstructor = nullptr, *cboRoom = nullptr, *cboStudent = nullptr;
    QComboBox* cboDay = nullptr;
    QToolButton* btnSelectDays = nullptr;
    QLineEdit *tmeFrom = nullptr, *tmeTo = nullptr;
    TOptionalDateEdit *dteFrom = nullptr, *dteTo = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QPushButton *btnNew = nullptr, *btnEdit = nullptr, *btnSave = nullptr, *btnDelete = nullptr,
                *btnHelp = nullptr, *btnOK = nullptr;

    QString currentEntity() const { return m_entityID; }
    int currentEntityType() const { return m_entityType; }

    // The commands of the buttons and the grid.
    void btnNewClick();
    void btnEditClick();
    bool Save(); // false after a warning; the fields keep what was typed
    void btnDeleteClick();
    void LoadRow(int row); // a double-click on a grid row
    void btnSelectDaysClick();

    // Closing asks about unsaved changes first and may stay open.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void fillLists();
    void chooseFirstEntity();
    void entityChanged(int type, QComboBox* source);
    void fillGrid();
    void clearFields();
    void setFieldsEnabled(bool enabled);
    void fieldEdited();
    void copyRow(const qv::AvailabilityRow& row);
    qv::AvailabilityEntry entry() const;
    QString timeText(const QTime& time) const;

    qv::TDM& m_dm;
    QString m_entityID;
    int m_entityType = 0;
    std::optional<qv::AvailabilityKey> m_storedKey;
    QList<qv::AvailabilityRow> m_rows;
    int m_loading = 0; // programmatic changes do not count as edits
};

// The "Manage A&vailability" command: refuses an ordinary user while UsersReadOnly is set,
// otherwise shows the window modally on the program's data module.
void ShowManageAvailability(QWidget* parent);
