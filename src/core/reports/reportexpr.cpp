/*
 * Turns the text of a report into values: a text is cut into literal pieces and bracketed
 * expressions, each expression is parsed once into a tree of nodes, and the tree is then evaluated
 * against a context that says which dataset, row, row range and page are current. Parsing is
 * recursive descent, one method per precedence level, and it checks function names and argument
 * counts so that evaluation can rely on them. Evaluation dispatches on the node kind, and the
 * formatting functions at the end turn results into printable text. Errors of both stages leave as
 * ReportTemplateError.
 */
#include "core/reports/reportexpr.h"

#include "core/reports/reporttemplate.h"
#include "core/scheduling/schedulegrid.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace qv {

// Accepts the name with or without surrounding double quotes and ignores case, so "\"Name\"" finds
// a column NAME. When two columns differ only in case the first one wins; -1 means there is none.
int ReportDataset::column(const QString& name) const {
    QString n = name;
    if (n.size() >= 2 && n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"'))) n = n.mid(1, n.size() - 2);
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// One node of a parsed expression. The kind decides which of the other members mean anything; the
// operands of an operator and the arguments of a call are both kept in args, in source order.
struct ReportExprNode {
    enum class Kind { Constant, Field, Special, Call, Negate, Not, Binary };
    Kind kind = Kind::Constant;
    QVariant value;     // Constant
    QString qualifier;  // Field: dataset or table name, may be empty
    QString name;       // Field, Special (lower-cased), Call (upper-cased), Binary operator
    QList<std::shared_ptr<ReportExprNode>> args;
    // A leaf has height 1, and 1+1+1 has height 3, because the chain is built as (1+1)+1.
    int height = 1; // the longest path to a leaf, this node counted
    // Field: the column found last time, for the dataset it was found in.
    mutable const ReportDataset* cachedSet = nullptr;
    // Evaluation writes the cache although it sees the tree as const. -1 is cached too and stands
    // for a name the dataset does not have.
    mutable int cachedColumn = -1;
};

namespace {

using Node = ReportExprNode;
using NodePtr = std::shared_ptr<Node>;

// Far deeper than any expression a person writes. Parsing, evaluating and freeing a tree recurse
// once per level, so a text nested or chained without end would overflow the stack.
constexpr int MaxDepth = 256;

// Parse errors quote the whole expression. Errors during evaluation go through runtime() instead,
// with the message alone, because nodes do not keep their source text.
[[noreturn]] void syntax(const QString& source, const QString& what) {
    throw ReportTemplateError(QStringLiteral("The expression [%1] is not valid: %2.").arg(source, what));
}
[[noreturn]] void runtime(const QString& what) {
    throw ReportTemplateError(what);
}

bool isAggregate(const Node& n) {
    if (n.kind != Node::Kind::Call) return false;
    for (const char* f : {"SUM", "AVG", "MIN", "MAX", "COUNT"})
        if (n.name == QLatin1String(f)) return true;
    return false;
}

// Searches the whole subtree, so the MAX in SUM(1 + MAX(x)) is found although it is not a direct
// argument.
bool containsAggregate(const Node& n) {
    if (isAggregate(n)) return true;
    for (const NodePtr& a : n.args)
        if (containsAggregate(*a)) return true;
    return false;
}

// Goes by the type of the value, not by its content: a Bool is a number here, while the text '12'
// is not, even though toNumber() can read it.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A value as a number; text that is not a number counts as 0.
double toNumber(const QVariant& v, bool* ok = nullptr) {
    bool good = false;
    double d = 0;
    if (isNumber(v)) {
        d = v.toDouble();
        good = true;
    } else {
        const QString t = v.toString().trimmed();
        d = t.toDouble(&good);
        // The plain form with a decimal point is tried first and the system's own format second,
        // so "1.5" reads the same everywhere and "1,5" also works where the comma is the decimal
        // sign.
        if (!good) d = QLocale::system().toDouble(t, &good);
        // Text such as "inf" or "nan" converts without an error, so it is turned away here and
        // counts as no number.
        if (!good || !std::isfinite(d)) d = 0, good = false;
    }
    if (ok) *ok = good;
    return d;
}

// Null, blank text, a numeric 0, the text '0' and 'false' in any case are false. Other text is
// true, so 'no' is true.
bool truthy(const QVariant& v) {
    if (v.isNull()) return false;
    if (isNumber(v)) return v.toDouble() != 0;
    const QString t = v.toString().trimmed();
    return !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// A recursive descent parser over one expression. From loosest to tightest the levels are or, and,
// not, comparison, additive, multiplicative, unary minus and primary; each method parses its
// operands with the next tighter one. It keeps only a reference to the source, which must outlive
// it.
class Parser {
public:
    explicit Parser(const QString& s) : m_s(s) {}

    // Counts the nesting of the parse while it recurses.
    class Nesting {
    public:
        explicit Nesting(Parser& p) : m_p(p) {
            // Guards the recursion while parsing. The outermost parseOr() counts as one level, so
            // 255 nested parentheses pass and the 256th is refused.
            if (++m_p.m_depth > MaxDepth) syntax(m_p.m_s, QStringLiteral("it is nested too deeply"));
        }
        ~Nesting() { --m_p.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_p;
    };

    NodePtr parseAll() {
        NodePtr n = parseOr();
        skip();
        // Whatever is left after a complete expression is an error: "1 2" parses the 1 and then
        // stops at the 2.
        if (m_i < m_s.size()) syntax(m_s, QStringLiteral("unexpected \"%1\"").arg(m_s.mid(m_i, 10)));
        return n;
    }

private:
    void skip() {
        while (m_i < m_s.size() && m_s[m_i].isSpace()) ++m_i;
    }
    bool peek(const char* op) {
        skip();
        return QStringView(m_s).mid(m_i).startsWith(QLatin1String(op));
    }
    bool take(const char* op) {
        if (!peek(op)) return false;
        m_i += int(qstrlen(op));
        return true;
    }
    bool takeWord(const char* word) {
        skip();
        const int n = int(qstrlen(word));
        if (m_s.mid(m_i, n).compare(QLatin1String(word), Qt::CaseInsensitive) != 0) return false;
        // The word must end here, or a name such as "order" would be read as the operator "or"
        // followed by "der".
        if (m_i + n < m_s.size() && (m_s[m_i + n].isLetterOrNumber() || m_s[m_i + n] == QLatin1Char('_'))) return false;
        m_i += n;
        return true;
    }
    // A node over its arguments, refused when the tree grows too deep (a long chain "1+1+1+...").
    NodePtr over(NodePtr n) {
        // Loops such as the one in parseAdd() build long chains without recursing, so the nesting
        // count never sees them. The height does: a sum of 257 terms has height 257 and is
        // refused.
        for (const NodePtr& a : std::as_const(n->args))
            n->height = std::max(n->height, a->height + 1);
        if (n->height > MaxDepth) syntax(m_s, QStringLiteral("it is nested too deeply"));
        return n;
    }
    NodePtr binary(const QString& op, NodePtr a, NodePtr b) {
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::Binary;
        n->name = op;
        n->args = {std::move(a), std::move(b)};
        return over(std::move(n));
    }
    // Also the entry point for parentheses and for each function argument, which is why the
    // nesting is counted here and not in every level below.
    NodePtr parseOr() {
        const Nesting nesting(*this);
        NodePtr n = parseAnd();
        while (takeWord("or")) n = binary(QStringLiteral("or"), n, parseAnd());
        return n;
    }
    NodePtr parseAnd() {
        NodePtr n = parseNot();
        while (takeWord("and")) n = binary(QStringLiteral("and"), n, parseNot());
        return n;
    }
    // Binds looser than a comparison and tighter than "and": "not a = b and c" means (not (a = b))
    // and c.
    NodePtr parseNot() {
        if (takeWord("not")) {
            const Nesting nesting(*this);
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Not;
            n->args = {parseNot()};
            return over(std::move(n));
        }
        return parseCompare();
    }
    NodePtr parseCompare() {
        NodePtr n = parseAdd();
        // The two-character operators come first, otherwise "<=" would be taken as "<" and leave a
        // stray "=".
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"})
            if (take(op)) return binary(QLatin1String(op), n, parseAdd());
        // At most one comparison is taken per level. In "a < b < c" the second "<" is left over
        // and ends as a syntax error unless parentheses are used.
        return n;
    }
    // Groups from the left, so 10 - 4 - 3 is 3. "&" has the same precedence as "+" and "-": 1 + 2
    // & 3 adds first and gives "33".
    NodePtr parseAdd() {
        NodePtr n = parseMul();
        for (;;) {
            if (take("+")) n = binary(QStringLiteral("+"), n, parseMul());
            else if (take("-")) n = binary(QStringLiteral("-"), n, parseMul());
            else if (take("&")) n = binary(QStringLiteral("&"), n, parseMul());
            else return n;
        }
    }
    NodePtr parseMul() {
        NodePtr n = parseUnary();
        for (;;) {
            if (take("*")) n = binary(QStringLiteral("*"), n, parseUnary());
            else if (take("/")) n = binary(QStringLiteral("/"), n, parseUnary());
            else return n;
        }
    }
    // The minus applies to the next primary only, so -2 * 3 is (-2) * 3. Number literals carry no
    // sign of their own; it is added here.
    NodePtr parseUnary() {
        if (take("-")) {
            const Nesting nesting(*this);
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Negate;
            n->args = {parseUnary()};
            return over(std::move(n));
        }
        return parsePrimary();
    }
    QString quoted(QChar q) {
        // m_i is on the opening quote; a doubled quote stands for one.
        QString out;
        ++m_i;
        for (;;) {
            if (m_i >= m_s.size()) syntax(m_s, QStringLiteral("a %1 is not closed").arg(q == QLatin1Char('\'') ? QStringLiteral("text") : QStringLiteral("quoted name")));
            if (m_s[m_i] == q) {
                // A doubled quote has to be looked for before the quote is taken as the end, so
                // that 'it''s' yields it's and does not stop after "it".
                if (m_i + 1 < m_s.size() && m_s[m_i + 1] == q) {
                    out += q;
                    m_i += 2;
                    continue;
                }
                ++m_i;
                return out;
            }
            out += m_s[m_i++];
        }
    }
    // May return an empty string when no letter, digit or underscore follows; the callers turn
    // that into their own error.
    QString identifier() {
        const int start = m_i;
        while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_'))) ++m_i;
        return m_s.mid(start, m_i - start);
    }
    NodePtr parsePrimary() {
        skip();
        if (m_i >= m_s.size()) syntax(m_s, QStringLiteral("it ends too early"));
        const QChar c = m_s[m_i];
        auto n = std::make_shared<Node>();
        if (c == QLatin1Char('(')) {
            ++m_i;
            // Starts again at the loosest level, so anything may stand in parentheses. No node is
            // made for them; the shape of the tree already holds the grouping.
            NodePtr inner = parseOr();
            if (!take(")")) syntax(m_s, QStringLiteral("a \")\" is missing"));
            return inner;
        }
        if (c == QLatin1Char('\'')) {
            // The kind stays at its default, Constant. The same goes for the number literal below.
            n->value = quoted(c);
            return n;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit())) {
            const int start = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == QLatin1Char('.'))) ++m_i;
            bool ok = false;
            const double d = m_s.mid(start, m_i - start).toDouble(&ok);
            if (!ok) syntax(m_s, QStringLiteral("\"%1\" is no number").arg(m_s.mid(start, m_i - start)));
            n->value = d;
            return n;
        }
        if (c == QLatin1Char('#')) {
            ++m_i;
            n->kind = Node::Kind::Special;
            n->name = identifier().toLower();
            // "row" is accepted as well and gives the same value as "line" when evaluated.
            static const QStringList specials{"page", "pages", "date", "time", "line", "row"};
            if (!specials.contains(n->name))
                syntax(m_s, QStringLiteral("#%1 is unknown (use #Page, #Pages, #Date, #Time or #Line)").arg(n->name));
            return n;
        }
        if (c == QLatin1Char('"')) {
            // A name in double quotes is always a field, even if it is spelled like a function or
            // like true; text constants use single quotes.
            n->kind = Node::Kind::Field;
            n->name = quoted(c);
            return n;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const QString word = identifier();
            skip();
            // Blanks before the "(" have been skipped, so "SUM (x)" is a call too. Only the
            // parenthesis tells a function from a field of the same name.
            if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('(')) {
                ++m_i;
                n->kind = Node::Kind::Call;
                n->name = word.toUpper();
                // An empty pair of parentheses gives no arguments; whether the function allows
                // that is left to checkCall().
                if (!take(")")) {
                    do n->args.append(parseOr());
                    while (take(","));
                    if (!take(")")) syntax(m_s, QStringLiteral("a \")\" is missing after the arguments of %1").arg(word));
                }
                checkCall(*n, word);
                return over(std::move(n));
            }
            n->kind = Node::Kind::Field;
            if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('.')) {
                ++m_i;
                skip();
                n->qualifier = word;
                if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('"')) n->name = quoted(QLatin1Char('"'));
                else n->name = identifier();
                if (n->name.isEmpty()) syntax(m_s, QStringLiteral("a field name is missing after \"%1.\"").arg(word));
                return n;
            }
            // Reached only for a bare word, after calls and qualified names have been ruled out,
            // so "true.x" is still the field x with the qualifier true.
            if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                n->kind = Node::Kind::Constant;
                n->value = true;
            } else if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                n->kind = Node::Kind::Constant;
                n->value = false;
            } else {
                n->name = word;
            }
            return n;
        }
        syntax(m_s, QStringLiteral("unexpected \"%1\"").arg(c));
    }
    // Rejects unknown functions and wrong argument counts before anything runs. call() and
    // aggregate() index the arguments without checking, so a function added there needs its entry
    // in this table, with the right minimum.
    void checkCall(const Node& n, const QString& word) {
        struct Arity {
            const char* name;
            int min, max;
        };
        static const Arity known[] = {
            {"CELLCOLOR", 1, 1}, {"CELLVALUE", 1, 1},  {"DIV", 2, 2},   {"FORMATTIME", 1, 1}, {"FORMATDATE", 1, 1},
            {"FORMATCURR", 1, 1}, {"FORMATDEC", 1, 1}, {"IIF", 3, 3},   {"UPPER", 1, 1},      {"LOWER", 1, 1},
            {"TRIM", 1, 1},      {"SUM", 1, 1},        {"AVG", 1, 1},   {"MIN", 1, 1},        {"MAX", 1, 1},
            {"COUNT", 0, 1},
        };
        for (const Arity& a : known)
            if (n.name == QLatin1String(a.name)) {
                if (n.args.size() < a.min || n.args.size() > a.max)
                    syntax(m_s, QStringLiteral("%1 takes %2 argument(s)").arg(word).arg(a.min == a.max ? QString::number(a.min) : QStringLiteral("%1 to %2").arg(a.min).arg(a.max)));
                // Each level runs over every row of the range once per row of the level above:
                // a few nested aggregates would take years on a real class list.
                if (isAggregate(n))
                    for (const NodePtr& arg : n.args)
                        if (containsAggregate(*arg))
                            syntax(m_s, QStringLiteral("%1 cannot contain another SUM, AVG, MIN, MAX or COUNT").arg(word));
                return;
            }
        syntax(m_s, QStringLiteral("there is no function %1").arg(word));
    }

    // A reference, not a copy: the string must stay alive and unchanged while the parser is used.
    const QString& m_s;
    int m_i = 0;
    int m_depth = 0;
};

QVariant eval(const Node& n, const ReportContext& c);

// Reads a field from the current row of the master dataset, or from the first row of another
// dataset when the qualifier names one. The qualifier is looked up in lower case, so the keys of
// the context's datasets must be lower case. An unknown qualifier is ignored and the master is
// read.
QVariant field(const Node& n, const ReportContext& c) {
    const ReportDataset* set = c.master;
    int row = c.row;
    if (!n.qualifier.isEmpty()) {
        if (const ReportDataset* named = c.datasets.value(n.qualifier.toLower()); named && named != c.master) {
            set = named;
            row = 0;
        }
    }
    if (!set) runtime(QStringLiteral("The field \"%1\" cannot be read here: this band has no data.").arg(n.name));
    // An expression is usually evaluated row after row over one dataset, so the search by name
    // runs only when the dataset changes. This relies on a dataset keeping its column order while
    // expressions read it.
    if (n.cachedSet != set) {
        n.cachedColumn = set->column(n.name);
        n.cachedSet = set;
    }
    // Checked before the row, so a wrong field name is reported even when the dataset is empty.
    if (n.cachedColumn < 0)
        runtime(QStringLiteral("The report's data has no field \"%1\" (it has: %2).")
                    .arg(n.name, set->columns.join(QStringLiteral(", "))));
    // A row outside the data gives null rather than an error, which lets a band without rows still
    // be evaluated.
    if (row < 0 || row >= int(set->rows.size())) return {};
    return set->rows[size_t(row)].value(n.cachedColumn);
}

// Evaluates the argument once for each row of the context's range, both ends included. Over an
// empty range COUNT, SUM and AVG give 0, while MIN and MAX give null.
QVariant aggregate(const Node& n, const ReportContext& c) {
    // COUNT() counts rows, not values: the range 2 to 5 gives 4. A range whose last row lies
    // before its first would go negative without the qMax.
    if (n.name == QLatin1String("COUNT") && n.args.isEmpty()) return qMax(0, c.rangeLast - c.rangeFirst + 1);
    // Only the row changes in this copy. Page and line keep their values, and a field of another
    // dataset still reads that dataset's first row.
    ReportContext each = c;
    double total = 0;
    int count = 0;
    std::optional<QVariant> best;
    for (int r = c.rangeFirst; r <= c.rangeLast; ++r) {
        each.row = r;
        const QVariant v = eval(*n.args[0], each);
        if (n.name == QLatin1String("COUNT")) {
            if (!v.isNull() && !v.toString().isEmpty()) ++count;
            continue;
        }
        if (n.name == QLatin1String("MIN") || n.name == QLatin1String("MAX")) {
            if (v.isNull()) continue;
            bool a = false, b = false;
            const double x = toNumber(v, &a);
            const double y = best ? toNumber(*best, &b) : 0;
            // Compares as numbers when both values can be read as such, so '9' is less than '10';
            // otherwise the texts are compared.
            const bool less = (a && b) ? x < y : v.toString() < (best ? best->toString() : QString());
            // The first value that is not null is always taken; after that an equal value does not
            // replace the one already held.
            if (!best || (n.name == QLatin1String("MIN") ? less : !less && v != *best)) best = v;
            continue;
        }
        // Values that are no number add 0 but are still counted: 10, null and 20 average to 10.
        total += toNumber(v);
        ++count;
    }
    if (n.name == QLatin1String("COUNT")) return count;
    if (n.name == QLatin1String("SUM")) return total;
    if (n.name == QLatin1String("AVG")) return count ? total / count : 0.0;
    return best.value_or(QVariant());
}

// Runs a function that checkCall() has let through, under its upper-cased name. The aggregates
// must be split off before the first argument is evaluated, as COUNT may have none and the others
// need it once per row.
QVariant call(const Node& n, const ReportContext& c) {
    const QString& f = n.name;
    if (f == QLatin1String("SUM") || f == QLatin1String("AVG") || f == QLatin1String("COUNT") ||
        f == QLatin1String("MIN") || f == QLatin1String("MAX"))
        return aggregate(n, c);
    // Only the chosen branch is evaluated, so IIF(b = 0, 0, a / b) does not fail when b is 0.
    if (f == QLatin1String("IIF")) return truthy(eval(*n.args[0], c)) ? eval(*n.args[1], c) : eval(*n.args[2], c);
    const QVariant a = eval(*n.args[0], c);
    if (f == QLatin1String("CELLCOLOR")) return ReportCellColor(a);
    if (f == QLatin1String("CELLVALUE")) return ReportCellValue(a);
    if (f == QLatin1String("DIV")) return ReportDiv(a, eval(*n.args[1], c));
    if (f == QLatin1String("FORMATTIME")) return ReportFormatTime(a);
    if (f == QLatin1String("FORMATDATE")) return ReportFormatDate(a);
    if (f == QLatin1String("FORMATCURR")) return ReportFormatCurr(a);
    if (f == QLatin1String("FORMATDEC")) return ReportFormatDec(a);
    if (f == QLatin1String("UPPER")) return ReportValueText(a).toUpper();
    if (f == QLatin1String("LOWER")) return ReportValueText(a).toLower();
    if (f == QLatin1String("TRIM")) return ReportValueText(a).trimmed();
    return {};
}

// Returns below, equal to or above 0. Two values that both read as numbers compare by size, so
// '10' is above '9' and '010' equals 10; any other pair compares as text, with case counting.
int compare(const QVariant& a, const QVariant& b) {
    bool na = false, nb = false;
    const double x = toNumber(a, &na), y = toNumber(b, &nb);
    if (na && nb) return x < y ? -1 : (x > y ? 1 : 0);
    return ReportValueText(a).compare(ReportValueText(b), Qt::CaseSensitive);
}

QVariant binaryOp(const Node& n, const ReportContext& c) {
    const QString& op = n.name;
    // The right side is evaluated only if the left one does not decide the result, so "b <> 0 and
    // a / b > 1" never divides by zero. "or" works the same way.
    if (op == QLatin1String("and")) return truthy(eval(*n.args[0], c)) && truthy(eval(*n.args[1], c));
    if (op == QLatin1String("or")) return truthy(eval(*n.args[0], c)) || truthy(eval(*n.args[1], c));
    const QVariant a = eval(*n.args[0], c), b = eval(*n.args[1], c);
    if (op == QLatin1String("&")) return ReportValueText(a) + ReportValueText(b);
    if (op == QLatin1String("+")) {
        bool na = false, nb = false;
        const double x = toNumber(a, &na), y = toNumber(b, &nb);
        // Adds only when both sides are of a number type or null and at least one reads as a
        // number. Text is joined even if it looks like a number: '1' + 2 gives "12", whereas '3' -
        // 1 gives 2.
        if ((isNumber(a) || a.isNull()) && (isNumber(b) || b.isNull()) && (na || nb)) return x + y;
        return ReportValueText(a) + ReportValueText(b);
    }
    if (op == QLatin1String("-")) return toNumber(a) - toNumber(b);
    if (op == QLatin1String("*")) return toNumber(a) * toNumber(b);
    if (op == QLatin1String("/")) {
        const double d = toNumber(b);
        // Text that is not a number reads as 0 and so ends here as well.
        if (d == 0) runtime(QStringLiteral("Division by zero in a report expression."));
        return toNumber(a) / d;
    }
    const int r = compare(a, b);
    if (op == QLatin1String("=")) return r == 0;
    if (op == QLatin1String("<>")) return r != 0;
    if (op == QLatin1String("<")) return r < 0;
    if (op == QLatin1String(">")) return r > 0;
    if (op == QLatin1String("<=")) return r <= 0;
    // The parser builds no other operators, so what remains is ">=".
    return r >= 0;
}

QVariant eval(const Node& n, const ReportContext& c) {
    switch (n.kind) {
    case Node::Kind::Constant:
        return n.value;
    case Node::Kind::Field:
        return field(n, c);
    case Node::Kind::Special:
        if (n.name == QLatin1String("page")) return c.page;
        // Handed through from the context as text, since the number of pages may not be known yet
        // while a page is laid out.
        if (n.name == QLatin1String("pages")) return c.pagesText;
        if (n.name == QLatin1String("date")) return QLocale::system().toString(c.now.date(), QLocale::ShortFormat);
        if (n.name == QLatin1String("time")) return QLocale::system().toString(c.now.time(), QLocale::ShortFormat);
        return c.line;
    case Node::Kind::Call:
        return call(n, c);
    case Node::Kind::Negate:
        return -toNumber(eval(*n.args[0], c));
    case Node::Kind::Not:
        return !truthy(eval(*n.args[0], c));
    case Node::Kind::Binary:
        return binaryOp(n, c);
    }
    return {};
}

// Looks at the whole tree, so a #Pages in an IIF branch counts whether or not that branch is ever
// taken.
bool usesPages(const Node& n) {
    if (n.kind == Node::Kind::Special && n.name == QLatin1String("pages")) return true;
    for (const NodePtr& a : n.args)
        if (usesPages(*a)) return true;
    return false;
}

// A TDateTime-style value: text as an ISO date, time or date-time, or a number of days since
// 1899-12-30 with the time of day as its fraction.
QDateTime toDateTime(const QVariant& v, bool timeOnly) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime) return QDateTime(QDate(1899, 12, 30), v.toTime());
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return {};
    // Text with neither "-" nor ":" cannot match the formats below, so it is tried as a day
    // number, like a value of a number type.
    if (isNumber(v) || (!t.contains(QLatin1Char('-')) && !t.contains(QLatin1Char(':')))) {
        bool ok = false;
        const double d = toNumber(v, &ok);
        // The limit keeps the day count within a range the cast and the date arithmetic can
        // handle.
        if (!ok || std::fabs(d) > 3e6) return {};
        const double whole = std::floor(d);
        // 1.5 splits into day 1 and 43200000 ms, which is noon on 1899-12-31. Rounding keeps a
        // fraction that is not exact in binary from losing a millisecond.
        const qint64 ms = qRound64((d - whole) * 86400000.0);
        return QDateTime(QDate(1899, 12, 30).addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
    }
    for (const char* f : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) return dt;
    }
    if (const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd")); d.isValid()) return QDateTime(d, QTime(0, 0));
    for (const char* f : {"hh:mm:ss.zzz", "hh:mm:ss", "hh:mm", "h:mm"}) {
        const QTime tm = QTime::fromString(t, QLatin1String(f));
        // A time alone is placed on day 0 of the scale, as a number below 1 would be.
        if (tm.isValid()) return QDateTime(QDate(1899, 12, 30), tm);
    }
    Q_UNUSED(timeOnly);
    return {};
}

} // namespace

QString ReportValueText(const QVariant& value) {
    if (value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Number literals and sums are doubles, so whole values are printed without a fraction or
        // exponent: 3.0 gives "3". Below 1e15 the cast to an integer is exact.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
        // Fifteen digits hide binary rounding, so 0.1 + 0.2 prints as 0.3.
        return QString::number(d, 'g', 15);
    }
    default:
        return value.toString();
    }
}

int ReportCellColor(const QVariant& cell) {
    return CellColor(cell.toString());
}

QString ReportCellValue(const QVariant& cell) {
    return CellValue(cell.toString());
}

// Both operands lose their fraction before the division: DIV(7.9, 2) is 3, and DIV(5, 0.5) fails
// as a division by zero. The result is cut toward zero, so DIV(-7, 2) is -3.
qint64 ReportDiv(const QVariant& a, const QVariant& b) {
    const double x = std::trunc(toNumber(a)), y = std::trunc(toNumber(b));
    if (y == 0) runtime(QStringLiteral("DIV: division by zero."));
    // The bound lies just under the largest qint64, so both casts are defined and dividing by -1
    // cannot overflow.
    if (std::fabs(x) > 9e18 || std::fabs(y) > 9e18) runtime(QStringLiteral("DIV: the number is too large."));
    return qint64(x) / qint64(y);
}

QString ReportFormatTime(const QVariant& time) {
    const QDateTime dt = toDateTime(time, true);
    // A value that is not a time is shown as it is instead of being dropped; null gives an empty
    // text.
    if (!dt.isValid()) return time.isNull() ? QString() : ReportValueText(time);
    return QLocale::system().toString(dt.time(), QLocale::ShortFormat);
}

QString ReportFormatDate(const QVariant& date) {
    const QDateTime dt = toDateTime(date, false);
    if (!dt.isValid()) return date.isNull() ? QString() : ReportValueText(date);
    return QLocale::system().toString(dt.date(), QLocale::ShortFormat);
}

QString ReportFormatDec(const QVariant& number) {
    QLocale l = QLocale::system();
    // Clears any option that would leave out the group separators, so 1234.5 comes out as 1,234.50
    // where the comma separates thousands.
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    return l.toString(toNumber(number), 'f', 2);
}

QString ReportFormatCurr(const QVariant& amount) {
    return QLocale::system().currencySymbol() + ReportFormatDec(amount);
}

// Describes the functions for display only. An entry here does not make a function callable; that
// takes checkCall() and call(). The list is built on first use and the reference stays valid from
// then on.
const QList<ReportFunctionInfo>& ReportUserFunctions() {
    static const QString cat = QStringLiteral("Userfunctions");
    static const QList<ReportFunctionInfo> list{
        {"CellColor", "function CellColor(sCell: string): integer", "returns color of passed cell", cat},
        {"CellValue", "function CellValue(sCell: string): string", "returns value of passed cell", cat},
        {"DIV", "function DIV(iVall, iVal2: integer): integer", "returns dividend of passed integers", cat},
        {"FormatTime", "function FormatTime(atime: TDateTime): string", "returns string version of passed time", cat},
        {"FormatDate", "function FormatDate(adate: TDateTime): string", "returns string version of passed date", cat},
        {"FormatCurr", "function FormatCurr(dbl: double): string", "returns string version of passed currency amount", cat},
        {"FormatDec", "function FormatDec(dbl: double): string", "returns string version of passed decimal number", cat},
    };
    return list;
}

// Parses the member rather than the parameter, and throws on a syntax error, so an expression that
// exists always has a tree to evaluate.
ReportExpression::ReportExpression(const QString& source) : m_source(source) {
    Parser p(m_source);
    m_root = p.parseAll();
}

QVariant ReportExpression::evaluate(const ReportContext& context) const {
    return eval(*m_root, context);
}

// Splits "Page [#Page]" into the literal "Page " and one expression. "[[" stands for a single "[",
// and a "]" outside an expression is plain text. Every expression is parsed here, so syntax errors
// show before any data is read.
ReportText::ReportText(const QString& text) {
    QString literal;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // The expression runs to the matching "]", skipping brackets inside quotes.
        int depth = 1, j = i + 1;
        // Null while outside quotes, otherwise the quote character that ends the quoted part. It
        // keeps the "]" in ['a]b'] from closing the expression.
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote) quote = QChar();
            } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                quote = d;
            } else if (d == QLatin1Char('[')) {
                ++depth;
            } else if (d == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        if (j >= text.size())
            throw ReportTemplateError(QStringLiteral("The text \"%1\" has a \"[\" that is not closed.").arg(text));
        // The text collected so far has to be stored before the expression, because expand() joins
        // the parts in this order.
        if (!literal.isEmpty()) m_parts.append({literal, nullptr});
        literal.clear();
        const QString source = text.mid(i + 1, j - i - 1);
        Parser p(source);
        Part part;
        part.expr = p.parseAll();
        m_usesPages = m_usesPages || usesPages(*part.expr);
        m_parts.append(part);
        // Leaves i on the closing "]"; the loop's own step moves past it.
        i = j;
    }
    if (!literal.isEmpty()) m_parts.append({literal, nullptr});
}

ReportText::~ReportText() = default;
ReportText::ReportText(ReportText&&) noexcept = default;
ReportText& ReportText::operator=(ReportText&&) noexcept = default;

// An empty text has no parts and counts as literal.
bool ReportText::isLiteral() const {
    for (const Part& p : m_parts)
        if (p.expr) return false;
    return true;
}

QString ReportText::expand(const ReportContext& context) const {
    // Plain text, the simplest case, is returned without building a new string.
    if (m_parts.size() == 1 && !m_parts[0].expr) return m_parts[0].literal;
    QString out;
    for (const Part& p : m_parts) out += p.expr ? ReportValueText(eval(*p.expr, context)) : p.literal;
    return out;
}

} // namespace qv
