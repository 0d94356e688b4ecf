#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TClassListBox;

namespace qv {
class TDM;
} // namespace qv

// "Class Selector": the classes a student (or group) is enrolled in on the left, the classes he
// may still take on the right, moved between them with the four buttons or by dragging, and
// saved for every selected student. In class-type mode the left list holds desired class types;
// OK searches the focused student's schedules and offers them in "Select Schedule".
class TfrmSelectClass : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Classes, ClassTypes };

    TfrmSelectClass(qv::TDM& dm, Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    // Set by a move, cleared by loading a student and by a save that went through.
    bool changed() const { return m_changed; }
    // The focused student (or group); "" when none.
    QString currentStudent() const;
    // The selected students in list order.
    QStringList selectedStudents() const;

    QLabel *lblStudent = nullptr, *lblEnrolled = nullptr, *lblAvailable = nullptr;
    QListWidget* lbStudents = nullptr;
    QLineEdit *edtSearchStudents = nullptr, *edtSearchAvail = nullptr; // type-to-search
    TClassListBox* lboxEnroll = nullptr;
    TClassListBox* lboxAvail = nullptr;
    QCheckBox* chkOverridePreReqs = nullptr;
    // Adds the classes the rules keep out to the available list, greyed, each with its reason.
    QCheckBox* chkShowRefused = nullptr;
    QPushButton *btnAllLeft = nullptr, *btnLeft = nullptr, *btnRight = nullptr, *btlAllRight = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // The commands behind the controls.
    void LoadStudent(); // a click in the student list or on the override box
    void btnLeftClick();
    void btnAllLeftClick();
    void btnRightClick();
    void btlAllRightClick();
    void btnOKClick();
    // Entries selected in `source` dropped before `row` of the other list (-1: at the end).
    void DropEntries(TClassListBox* source, int row);
    void ShowInfo(const QString& entry); // a double-click in either list

private:
    void FormCreate();
    void FormShow();
    void fillStudents();
    bool focusFirstStudent();
    // Each class (or class type) shown with its label, the classes with their free seats.
    void labelClassLists();
    void moveLeft(bool all);
    void moveRight(bool all);
    void rebuildAvailable();
    // The available list for the focused student beside the left list (with the refused
    // classes when they are asked for).
    void fillAvailable();
    bool saveClasses(const QStringList& students);
    void saveClassTypes();
    bool canWork() const;

    qv::TDM& m_dm;
    Mode m_mode;
    bool m_changed = false;
    // The students the lists were loaded for; pending moves belong to them.
    QStringList m_loadedFor;
};

// "Edit Cl&ass Enrollment": refuses an ordinary user while UsersReadOnly is set ("Only
// Administrators may edit class enrollment."), otherwise shows the Class Selector in class mode
// on the program's data module. True when the window was shown (the caller rebuilds the timetable).
bool ShowClassSelector(QWidget* parent);
// "Auto &Schedule Students": the Class Selector in class-type mode. True when it was shown.
bool ShowAutoScheduleStudents(QWidget* parent);
