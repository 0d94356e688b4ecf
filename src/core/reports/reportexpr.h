#pragma once

// Expressions in report texts. A text object's text is literal text with expressions in square
// brackets: "Page [#Page] of [#Pages]", "[Students."LastName"], [FirstName]",
// "[FormatCurr(SUM(Amount))]". "[[" is a literal "[". docs/report-templates.md has the grammar.
//
//   qv::ReportText text(object.text);              // parsed once; throws ReportTemplateError
//   QString shown = text.expand(context);           // throws ReportTemplateError at run time
//
// Fields: Name, "Any Name", Dataset."Name" or Dataset.Name (a qualifier that names no dataset
// is read as a table name and ignored). Names compare without regard to case.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace qv {

// Rows read whole from a query (or the Schedule table).
struct ReportDataset {
    QString name;
    QStringList columns;
    std::vector<QVariantList> rows;
    // Column index by name without regard to case (a quoted "x" form too), or -1.
    int column(const QString& name) const;
};

// What an expression can see while a band is laid out.
struct ReportContext {
    const ReportDataset* master = nullptr; // the dataset of the band being laid out
    int row = 0;                            // its current row
    int rangeFirst = 0, rangeLast = -1;     // the rows that aggregates run over
    QMap<QString, const ReportDataset*> datasets; // by lower-cased name
    int page = 1;
    int line = 0;          // the row's number in its group (from 1)
    QString pagesText;     // what #Pages gives (a placeholder until the page count is known)
    QDateTime now;
};

struct ReportExprNode;

// A parsed text with its expressions.
class ReportText {
public:
    explicit ReportText(const QString& text = {});
    ~ReportText();
    ReportText(ReportText&&) noexcept;
    ReportText& operator=(ReportText&&) noexcept;

    QString expand(const ReportContext& context) const;
    bool usesPageCount() const { return m_usesPages; }
    bool isLiteral() const;

private:
    struct Part {
        QString literal;
        std::shared_ptr<ReportExprNode> expr;
    };
    QList<Part> m_parts;
    bool m_usesPages = false;
};

// One expression (no brackets). Throws ReportTemplateError for a syntax error.
class ReportExpression {
public:
    explicit ReportExpression(const QString& source);
    QVariant evaluate(const ReportContext& context) const;

private:
    std::shared_ptr<ReportExprNode> m_root;
    QString m_source;
};

// The text a value is shown as: numbers without needless decimals, true/false as "True"/"False".
QString ReportValueText(const QVariant& value);

// The user functions templates may call, as the designer lists them.
struct ReportFunctionInfo {
    QString name;
    QString declaration;
    QString description;
    QString category;
};
const QList<ReportFunctionInfo>& ReportUserFunctions();

// The user functions themselves (also used directly by tests).
int ReportCellColor(const QVariant& cell);
QString ReportCellValue(const QVariant& cell);
qint64 ReportDiv(const QVariant& a, const QVariant& b); // throws ReportTemplateError on 0
QString ReportFormatTime(const QVariant& time);
QString ReportFormatDate(const QVariant& date);
QString ReportFormatCurr(const QVariant& amount);
QString ReportFormatDec(const QVariant& number);

} // namespace qv
