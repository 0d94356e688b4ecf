/*
 * Builds and checks SQL conditions as plain text, without running anything. ConditionUnitProblem
 * and RestrictedConditionProblem return an empty string for an acceptable condition and otherwise
 * a phrase saying what is wrong; ConditionUnit brackets a condition so that JoinConditions and
 * AddWhereCondition can tie it to others with AND. The checks and OneLineCondition share one
 * scanner, splitPieces, which tells code from quoted text and comments, so a ";" within quotes is
 * not taken for syntax.
 */
#include "core/datastore/sqlconditions.h"

#include <QStringList>

namespace qv {

// Neither side is bracketed here, and AND binds tighter than OR: "A = 1 OR B = 2" has to go
// through ConditionUnit first to keep its meaning.
QString JoinConditions(const QString& a, const QString& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return a + QStringLiteral(" AND ") + b;
}

QString AddWhereCondition(const QString& statement, const QString& condition) {
    if (condition.isEmpty()) return statement;
    // Upper-cased character by character, so positions match the original text.
    QString upper = statement;
    for (QChar& c : upper)
        c = c.toUpper();
    const qsizetype where = upper.indexOf(QLatin1String("WHERE "));
    const qsizetype groupBy = upper.indexOf(QLatin1String("GROUP BY "));
    const qsizetype having = upper.indexOf(QLatin1String("HAVING "));
    const qsizetype orderBy = upper.indexOf(QLatin1String("ORDER BY "));
    if (where < 0 && groupBy < 0 && having < 0 && orderBy < 0)
        return statement + QStringLiteral(" WHERE ") + condition;
    // GROUP BY, HAVING and ORDER BY follow one another in SQL, so the first one present in that
    // order is where the WHERE part ends. "SELECT * FROM T WHERE A = 1 ORDER BY B" gets " AND ",
    // the condition and a blank in front of ORDER BY.
    const qsizetype at = groupBy >= 0   ? groupBy
                         : having >= 0  ? having
                         : orderBy >= 0 ? orderBy
                                        : statement.size();
    const QString connector = where >= 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    return statement.left(at) + connector + condition + QLatin1Char(' ') + statement.mid(at);
}

QString ConditionUnit(const QString& condition) {
    if (condition.trimmed().isEmpty()) return {};
    // The line break ends a trailing "--" comment: in "A = 1 -- note" the bracket would otherwise
    // become part of the note.
    return QLatin1Char('(') + condition + QStringLiteral("\n)");
}

namespace {

// The pieces of a condition as SQLite reads them. `piece` gets every stretch of text with its
// kind; the text of all pieces put together is the condition.
enum class Piece { Code, Literal, LineComment, BlockComment };

// Hands on the pieces in order; the third argument is false for a quote or block comment that
// reaches the end unclosed. "A = 'x' -- n" gives Code "A = ", Literal "'x'", Code " " and
// LineComment "-- n". The callback cannot stop the scan, so callers skip the remaining pieces
// themselves.
template <typename Fn> void splitPieces(const QString& s, Fn&& piece) {
    const qsizetype n = s.size();
    qsizetype i = 0;
    qsizetype code = 0; // start of the pending code stretch
    auto flushCode = [&](qsizetype end) {
        if (end > code) piece(Piece::Code, s.mid(code, end - code), true);
    };
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            flushCode(i);
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == close) {
                    // A doubled quote stays inside ('it''s'); brackets do not double.
                    if (close != u']' && j + 1 < n && s[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                ++j;
            }
            piece(Piece::Literal, s.mid(i, j - i), closed);
            i = code = j;
        } else if (c == u'-' && next == u'-') {
            flushCode(i);
            qsizetype j = i + 2;
            // The line break is not part of the comment; it opens the next Code piece, where
            // OneLineCondition turns it into a blank.
            while (j < n && s[j] != u'\n' && s[j] != u'\r')
                ++j;
            piece(Piece::LineComment, s.mid(i, j - i), true);
            i = code = j;
        } else if (c == u'/' && next == u'*') {
            flushCode(i);
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype j = end < 0 ? n : end + 2;
            piece(Piece::BlockComment, s.mid(i, j - i), end >= 0);
            i = code = j;
        } else {
            ++i;
        }
    }
    flushCode(n);
}

QString lineBreaksToBlanks(QString text) {
    // The pair goes first, or a CRLF would become two blanks.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

QString ConditionUnitProblem(const QString& condition) {
    int depth = 0;
    QString problem;
    splitPieces(condition, [&](Piece kind, const QString& text, bool closed) {
        if (!problem.isEmpty()) return;
        if (!closed) {
            problem = kind == Piece::Literal ? QStringLiteral("a quote is not closed")
                                             : QStringLiteral("a comment is not closed");
            return;
        }
        if (kind != Piece::Code) return;
        for (QChar c : text) {
            if (c == u';') {
                problem = QStringLiteral("it holds a \";\"");
                return;
            }
            if (c == u'(') ++depth;
            // Tested at each bracket, as totals alone would let ")(" through.
            if (c == u')' && --depth < 0) {
                problem = QStringLiteral("a \")\" has no \"(\"");
                return;
            }
        }
    });
    if (problem.isEmpty() && depth > 0) problem = QStringLiteral("a \"(\" is not closed");
    return problem;
}

QString OneLineCondition(const QString& condition) {
    QString out;
    out.reserve(condition.size() + 8);
    splitPieces(condition, [&](Piece kind, const QString& text, bool) {
        if (kind == Piece::LineComment) {
            // "-- note" becomes "/* note */"; a "*/" inside the note must not end it early.
            QString note = text.mid(2);
            note.replace(QLatin1String("*/"), QLatin1String("* /"));
            out += QStringLiteral("/*") + note + QStringLiteral(" */");
        } else {
            out += lineBreaksToBlanks(text);
        }
    });
    return out;
}

QString RestrictedConditionProblem(const QString& condition, const QStringList& columns) {
    static const QStringList words{"AND",  "OR",   "NOT",  "LIKE", "IN",  "BETWEEN", "IS",   "NULL",
                                   "ESCAPE", "CASE", "WHEN", "THEN", "ELSE", "END"};
    static const QStringList functions{"UPPER", "LOWER", "TRIM", "LENGTH", "SUBSTR", "COALESCE", "ABS"};
    const auto isColumn = [&](const QString& name) { return columns.contains(name, Qt::CaseInsensitive); };
    // Run first, so that below each literal is known to be closed and mid(1, size - 2) strips two
    // real quotes.
    QString problem = ConditionUnitProblem(condition);
    // The word before the current token in code, to tell "IN (list)" from "IN table".
    QString previousWord;
    splitPieces(condition, [&](Piece kind, const QString& text, bool) {
        if (!problem.isEmpty() || kind == Piece::LineComment || kind == Piece::BlockComment) return;
        if (kind == Piece::Literal) {
            if (previousWord == QLatin1String("IN")) problem = QStringLiteral("IN needs a list");
            previousWord.clear();
            if (text.startsWith(u'\'')) return;
            // A quoted name must be one of the columns.
            const QString name = text.mid(1, text.size() - 2);
            // Names in backticks or square brackets are refused even when they match a column.
            if (!text.startsWith(u'"') || !isColumn(name)) problem = QStringLiteral("%1 is not a column").arg(text);
            return;
        }
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n && problem.isEmpty();) {
            const QChar c = text[i];
            if (c.isSpace()) {
                ++i;
            } else if (c.isLetter() || c == u'_') {
                qsizetype j = i;
                while (j < n && (text[j].isLetterOrNumber() || text[j] == u'_'))
                    ++j;
                const QString word = text.mid(i, j - i);
                const QString upper = word.toUpper();
                qsizetype k = j;
                while (k < n && text[k].isSpace())
                    ++k;
                // A word before "(" must be a listed function or a keyword such as AND or IN; a
                // column name there is refused. "IN (SELECT" fails at SELECT unless a column has
                // that name.
                const bool call = k < n && text[k] == u'(';
                if (previousWord == QLatin1String("IN") && !call && upper != QLatin1String("NOT"))
                    problem = QStringLiteral("IN needs a list");
                else if (call ? !(functions.contains(upper) || words.contains(upper))
                                : !(words.contains(upper) || isColumn(word)))
                    problem = QStringLiteral("%1 cannot be used here").arg(word);
                previousWord = upper;
                i = j;
            } else if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit())) {
                // Letters are taken along, so the e of 1e5 is not read as a name.
                while (i < n && (text[i].isLetterOrNumber() || text[i] == u'.'))
                    ++i;
                previousWord.clear();
            } else if (QStringLiteral("=<>!()+-*/%|,").contains(c)) {
                // The "(" after IN opens the list, which settles that check; names inside are
                // judged like any others.
                if (c != u'(') previousWord.clear();
                else if (previousWord == QLatin1String("IN")) previousWord.clear();
                ++i;
            } else {
                // A "?" or a dot between two names ends up here.
                problem = QStringLiteral("\"%1\" cannot be used here").arg(c);
            }
        }
    });
    return problem;
}

} // namespace qv
