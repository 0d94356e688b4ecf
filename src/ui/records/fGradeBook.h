#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class TDataSource;
class TDBGrid;
class TStudentSelector;

namespace qv {
class TDM;
struct PreparedReport;
}

// "Student Grade Book": the grade entries of one student (or group), edited in the grid, and the
// student's report card previewed or printed through the report engine.
class TfrmGradeBook : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGradeBook(qv::TDM& dm, QWidget* parent = nullptr);
    ~TfrmGradeBook() override;

    TStudentSelector* cboStudent = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    QPushButton *btnPreview = nullptr, *btnPrint = nullptr, *btnHelp = nullptr, *btnClose = nullptr;

    // Whether the grid accepts edits (not for an ordinary user).
    bool editable() const { return m_editable; }

    // The report card of the chosen student: previewed, or sent to the printer.
    void PreviewCard();
    void PrintCard();
    // Where a prepared card goes instead of the preview window or the printer (tests).
    std::function<void(const qv::PreparedReport&, bool preview)> showCard;
    // Whether a printer is there at all; the system's answer unless replaced (tests).
    std::function<bool()> hasPrinter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void studentChanged();
    // The student whose entries the grid shows (none when the user may not see the one typed).
    QString shownStudent() const;
    void fillNewRow();
    void reportCard(bool preview);

    qv::TDM& m_dm;
    TDataSource* m_source = nullptr;
    bool m_editable = true;
    bool m_filling = false;
};

// "Student &Gradebook": shows the window on the program's data module.
void ShowGradeBook(QWidget* parent);
