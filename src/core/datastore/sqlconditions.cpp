#include "core/datastore/sqlconditions.h"

namespace qv {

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
    const qsizetype at = groupBy >= 0   ? groupBy
                         : having >= 0  ? having
                         : orderBy >= 0 ? orderBy
                                        : statement.size();
    const QString connector = where >= 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    return statement.left(at) + connector + condition + QLatin1Char(' ') + statement.mid(at);
}

QString ConditionUnit(const QString& condition) {
    if (condition.trimmed().isEmpty()) return {};
    return QLatin1Char('(') + condition + QStringLiteral("\n)");
}

namespace {

// The pieces of a condition as SQLite reads them. `piece` gets every stretch of text with its
// kind; the text of all pieces put together is the condition.
enum class Piece { Code, Literal, LineComment, BlockComment };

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

} // namespace qv
