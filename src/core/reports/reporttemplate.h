#pragma once

// A report template: what the report engine lays out and paints. Templates are UTF-8 JSON files
// with the extension ReportFileExtension; docs/report-templates.md describes every key.
//
//   qv::ReportTemplate t = qv::LoadReportTemplate(path);   // throws ReportTemplateError
//   t.variable("SQL"); t.isSchedule();
//   qv::SaveReportTemplate(t, path);                        // written aside, then put in place
//
// Lengths are millimetres; colours are "#rrggbb" texts in the file and QColor here.

#include <QColor>
#include <QFont>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace qv {

// The extension of report template files, with its dot.
inline constexpr const char* ReportFileExtension = ".fr3";
// Template files whose name begins with this prefix are the program's own (the grade book's
// report card); the report list never shows them.
inline constexpr const char* ReservedReportPrefix = "fr";
// The dataset names templates bind to: the report query (or the Schedule table) and the data
// module's general query.
inline constexpr const char* ReportDataset1 = "frxDBDataset1";
inline constexpr const char* ReportDataset2 = "frxDBDataset2";

class ReportTemplateError : public std::runtime_error {
public:
    explicit ReportTemplateError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum class BandType { ReportTitle, PageHeader, GroupHeader, MasterData, GroupFooter, Summary, PageFooter };

QString BandTypeName(BandType type);
// false when the name is no band type (compared without regard to case).
bool BandTypeFromName(const QString& name, BandType& type);

enum class FrameSide { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

struct ReportObject {
    QString name;     // "Memo1"; schedule reports frame Memo1..Memo(days + 2)
    QRectF rect;      // within the band, mm
    QString text;     // literal text with [expression] parts; "[[" is a literal "["
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    QColor fill;               // invalid: no fill
    QString fillExpression;    // an expression giving a stored colour value (0x00BBGGRR), or ""
    int frame = 0;             // FrameSide bits
    double frameWidth = 0.2;   // mm
    QColor frameColor = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool stretch = false;      // grows (with its band) to show all of its text
    double padding = 0.6;      // mm between frame and text
};

struct ReportBand {
    BandType type = BandType::MasterData;
    double height = 6;       // mm
    QString condition;       // GroupHeader: the expression whose change starts a new group
    bool newPage = false;    // GroupHeader: each group after the first starts a page
    QString dataset = QString::fromLatin1(ReportDataset1); // MasterData
    QList<ReportObject> objects;
};

struct ReportPage {
    QString size = QStringLiteral("Default"); // "A4", "Letter", "Legal", "A5", "Default" (by locale) or "Custom"
    double width = 210, height = 297;          // Custom only, mm (portrait)
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10; // margins, mm
};

class ReportTemplate {
public:
    QString title;
    QString description;
    ReportPage page;
    QList<ReportBand> bands;

    // Template variables by name (compared without regard to case): "SQL" (text) and
    // "Schedule" (true/false) are the ones the program reads.
    QVariant variable(const QString& name) const;
    bool hasVariable(const QString& name) const;
    void setVariable(const QString& name, const QVariant& value);
    void removeVariable(const QString& name);
    QStringList variableNames() const;

    // The SQL variable lower-cased, or "" when the template has none.
    QString statement() const;
    bool isSchedule() const;

    // An object by name anywhere in the bands (compared without regard to case), or null.
    ReportObject* object(const QString& name);
    const ReportBand* firstBand(BandType type) const;

private:
    QList<QPair<QString, QVariant>> m_variables;
};

// Reads a template file. A file that cannot be read or is no template throws with a message that
// names the file and says what is wrong (line and column for broken JSON, the band and object
// for a bad value).
ReportTemplate LoadReportTemplate(const QString& path);
ReportTemplate ParseReportTemplate(const QByteArray& data, const QString& shownName);
QByteArray SerializeReportTemplate(const ReportTemplate& t);
// Writes aside and renames into place; throws ReportTemplateError when it cannot.
void SaveReportTemplate(const ReportTemplate& t, const QString& path);

// The page size in mm in its orientation.
QSizeF ReportPageSizeMm(const ReportPage& page);

QFont ReportObjectFont(const ReportObject& o);

} // namespace qv
