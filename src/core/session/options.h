#pragma once

// What the options dialog edits, its checks and its saving, apart from the widgets.
//
//   qv::OptionsValues v = qv::ReadOptionsValues(config());   // re-reads the data-folder INI
//   ... the dialog edits v ...
//   if (auto problem = qv::ApplyOptions(v, config(), dm)) { show problem->page; focus problem->field; }
//
// ApplyOptions makes every check that changes nothing first, so an OK that fails a check leaves
// the settings files, the site list and the data folder as they were.

#include "core/config/config.h"
#include "core/session/sites.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class TDM;
struct TimeSettings;

// The pages of the dialog, in their order.
enum class OptionsPage { General, Schedule, ScheduleScript, SiteEditor, Data, Terms, EMail, Reports };

// The dialog's controls as the user sees them: edits as typed text, check boxes as flags.
struct OptionsValues {
    // General
    QString SecHelpFile;
    QString SecHelpDesc;
    ConfigFont Font;
    bool ShowSplash = true;
    bool NoLines = false;
    bool TeachClassMoreThanOnceADay = true;
    bool ShowTips = true;
    bool SecurityEnabled = false;
    bool UsersReadOnly = false;
    bool TentativeUserScheduling = false;
    // Schedule
    QString StartTime; // not stored: the class-time buttons use them
    QString EndTime;
    QString Interval;
    QStringList Days; // the selected day codes, in list order
    QString MinColWidth;
    QString MinRowHeight;
    int SchedulingType = 0;
    QString MaxScheduleTries;
    QString NewClassPostfixFormat;
    // Schedule Script, line breaks as typed
    QString ScheduleScript;
    // Site Editor; the list file is written only when SitesChanged
    QList<SiteEntry> Sites;
    bool SitesChanged = false;
    // Data
    bool AutoBackup = true;
    QString BackupTimerInterval;
    QString DataBackupPath;
    QString DataPath;
    bool DefaultDataLocation = false;
    // Terms
    QString StudentTerm;
    QString ClassTerm;
    QString InstructorTerm;
    QString TermTerm;
    QString RoomTerm;
    // E-mail
    bool Authentication = false;
    QString EMailLoginID;
    QString EMailPassword;
    QString HostAddress;
    QString DefaultFromEMailAddress;
    QString Domain;
    QString SMTPPort;
    bool NotifyOnDrop = false;
    bool UseMAPI = false;
    bool NotifyOnClassFull = false;
    bool NotifyOnClassEmpty = false;
    // Reports
    QString ReportsPath;
};

// Why OK did not save: the warning shown, the page made current and the control (by object
// name) that gets the focus.
struct OptionsProblem {
    OptionsPage page = OptionsPage::General;
    QString field;
    QString message;
};

// The day codes of the Days list, "Su" to "Sa".
QStringList OptionsDayCodes();
// The default texts of the five terms, in the order Student, Class, Instructor, Room, Term.
QStringList DefaultTerms();

// Re-reads the data-folder settings (unsaved changes in memory are dropped) and gives the values
// the dialog opens with; the sites come from the data folder's site list.
OptionsValues ReadOptionsValues(TConfig& c);

// The checks of OK that change nothing, in their order; the empty SMTP port becomes "25".
std::optional<OptionsProblem> CheckOptionsValues(OptionsValues& v, const TConfig& c);

// The whole OK: the checks; then the backup folder made and a changed data folder taken up (its
// data copied there or a blank database made, then the database opened there); then every value
// stored, the site list written, the security switch saved, both settings files written and the
// backup timer set. A problem is returned (and shown by the caller) before anything is written.
std::optional<OptionsProblem> ApplyOptions(OptionsValues& v, TConfig& c, TDM* dm);

// The on-change check of an integer edit: nothing when the text is empty or all digits, else the
// text that replaces it (the absolute value of its first integer, "0" when none). The warning is
// OptionsIntegerWarning(text).
std::optional<QString> CorrectedUnsignedInteger(const QString& text);
QString OptionsIntegerWarning(const QString& text);

// "Start:" and "End:" on leaving: a valid time rewritten in the display format (TimeFormat), an
// invalid one gives `warning` and the empty text; blank stays as it is.
QString NormalizedOptionsTime(const QString& text, const QString& timeFormat, const TimeSettings& settings,
                              QString* warning);

// The two class-time buttons. Each first checks the times and the interval (a warning box says
// what is wrong); "Recreate" makes slots for no particular day (asking whether existing times go),
// "Add daily" for the selected days (nothing without a selected day). True when times were made;
// the confirmation box is shown then.
bool RecreateScheduleTimes(TDM& dm, const OptionsValues& v, const TimeSettings& settings);
bool AddDailyScheduleTimes(TDM& dm, const OptionsValues& v, const TimeSettings& settings);

} // namespace qv
