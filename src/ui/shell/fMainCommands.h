#pragma once

#include "core/datastore/changenotifier.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QAction;
class QWidget;
class TScheduleView;

// The main window's own commands. They act on the timetable view and open their dialogs over the
// parent widget; what they change in the data or the filter reaches the timetable through the data
// module's change notices. Commands that open another subsystem's window get their handler here
// too, added to the table in fMainCommands.cpp when that window exists; until then they stay
// disabled in the menu.
class TMainCommands : public QObject {
    Q_OBJECT
public:
    TMainCommands(TScheduleView& view, QWidget* parent);

    // A command by its object name ("Exit1") and its handler.
    struct Binding {
        const char* command;
        void (TMainCommands::*handler)();
    };
    // Every command whose handler exists.
    static const QList<Binding>& bindings();

    void Exit1Click();
    void ExportScheduletoCSV1Click();
    void ShowAllClasses1Click();
    void Filters1Click();
    void FindStudent1Click();
    void FindNext1Click();
    void RefreshSchedule1Click();
    // Edit Cl&ass Enrollment; the saved enrollments announce themselves.
    void AddClasses1Click();
    // Data &Manager; what is changed there announces itself.
    void DataManager1Click();
    // &Open Site: "Choose Site", shown while the data folder has a site list.
    void OpenSite1Click();
    // &Options (and its toolbar button): the options dialog; after OK the window re-applies its
    // controls (optionsSaved).
    void Options1Click();
    // The student record windows; each refuses the users it keeps out itself. Their saves
    // announce themselves through the table components.
    void ManageAttendance1Click();
    void StudentGradebook1Click();
    void AccountsReceivable1Click();
    void Index1Click();
    void Search1Click();
    void Secondary1Click();
    void CommonQuestions1Click();
    void EmailFeedback1Click();
    // &About: the about box, modal.
    void About1Click();
    // Check for New &Version: the update check against the address in the settings.
    void CheckforNewVersion1Click();
    // A click on an item of the Language sub-menu.
    void LangExec(QAction* item);

    // The address the feedback mail goes to.
    static QString feedbackAddress();
    // The "mailto:" link for a feedback text, every part percent-encoded.
    static QUrl feedbackUrl(const QString& text);

signals:
    // An item of the Language sub-menu was chosen (its caption without the accelerator).
    void languageChosen(const QString& name);
    // The options dialog closed with OK: the settings on disk are new.
    void optionsSaved();

private:
    // Tells the program's data module's listeners what a command changed.
    static void announce(qv::DataChanges what);

    TScheduleView& m_view;
    QPointer<QWidget> m_parent;
};
