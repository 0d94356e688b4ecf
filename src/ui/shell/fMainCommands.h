#pragma once

#include <QObject>
#include <QUrl>

class QAction;
class TfrmMain;

// The main window's own commands. Commands that open another subsystem's window get their handler
// here too, added to the table in fMainCommands.cpp when that window exists; until then they stay
// disabled in the menu.
class TMainCommands : public QObject {
    Q_OBJECT
public:
    explicit TMainCommands(TfrmMain& form);

    // Plugs every handler of the table into the window.
    void plugAll();

    void Exit1Click();
    void ExportScheduletoCSV1Click();
    void ShowAllClasses1Click();
    void Filters1Click();
    void FindStudent1Click();
    void FindNext1Click();
    void RefreshSchedule1Click();
    // Edit Cl&ass Enrollment; the timetable is rebuilt once the window closes.
    void AddClasses1Click();
    // Data &Manager; class times and classes may have changed when it closes.
    void DataManager1Click();
    void Index1Click();
    void Search1Click();
    void Secondary1Click();
    void CommonQuestions1Click();
    void EmailFeedback1Click();
    // A click on an item of the Language sub-menu.
    void LangExec(QAction* item);

    // The address the feedback mail goes to.
    static QString feedbackAddress();
    // The "mailto:" link for a feedback text, every part percent-encoded.
    static QUrl feedbackUrl(const QString& text);

private:
    TfrmMain& m_form;
};
