#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QListWidget;
class QPushButton;

namespace qv {
class TDM;
struct PreparedReport;
} // namespace qv

// "Select Schedule": the schedules the search found for the Class Selector's focused student, one
// line each (tab-separated classes). OK enrolls every student selected in the Class Selector in
// the chosen line and closes with OK, also when no line is chosen (then nothing is enrolled).
// A student who cannot take the line (already in one of its classes, a class full, a clash with
// his own classes) is left as he was and named in a warning.
class TfrmSelectSched : public QDialog {
    Q_OBJECT
public:
    TfrmSelectSched(qv::TDM& dm, const QStringList& lines, const QStringList& students,
                    QWidget* parent = nullptr);

    QListWidget* ListBox1 = nullptr;
    QPushButton *btnPreview = nullptr, *btnOK = nullptr, *btnCancel = nullptr;

    // The line OK enrolls: the focused line when it is selected, else the first selected; "".
    QString chosenLine() const;
    // The schedule line of a row of ListBox1.
    QString line(int row) const;

    void btnOKClick();
    // Preview: the timetable of each selected line for the Class Selector's student, drawn by
    // the "Student schedule.fr3" report of the report folder.
    void btnPreviewClick();
    // Where the prepared pages go (the preview window unless a test puts its own in).
    std::function<void(const qv::PreparedReport&)> showPreview;

private:
    qv::TDM& m_dm;
    QStringList m_students;
};
