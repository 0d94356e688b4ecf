#include "core/datastore/engineerror.h"

#include <QRegularExpression>
#include <QSqlError>

namespace qv {

bool isRepairCode(int code) {
    switch (code) {
    case EngineCode::EndOfBlob:
    case EngineCode::HeaderCorrupt:
    case EngineCode::FileCorrupt:
    case EngineCode::MemoCorrupt:
    case EngineCode::IndexCorrupt:
    case EngineCode::ReadError:
    case EngineCode::WriteError:
    case EngineCode::InvalidBlobOffset:
    case EngineCode::InvalidIndexDesc:
    case EngineCode::InvalidBlobLen:
        return true;
    default:
        return false;
    }
}

EngineError::EngineError(int code, const QString& message, int native)
    : std::runtime_error(message.toStdString()), m_code(code), m_message(message), m_native(native) {}

bool EngineError::inUse() const {
    const int primary = m_native & 0xff;
    return m_code == EngineCode::Locked && (primary == 5 || primary == 6);
}

namespace {

// A server's SQLSTATE: five characters. The embedded engine's codes have at most four digits.
bool isSqlState(const QString& code) {
    return code.size() == 5;
}

// Another transaction holds what this one needs, or the two could not both go on: worth trying
// again in a moment.
bool stateInUse(const QString& s) {
    return s == QLatin1String("55P03") || s == QLatin1String("40001") || s == QLatin1String("40P01") ||
           s == QLatin1String("55006");
}

int codeOfState(const QString& s) {
    if (s == QLatin1String("23505")) return EngineCode::KeyViolation;
    if (s == QLatin1String("23502")) return EngineCode::RequiredField;
    if (s.startsWith(QLatin1String("23")) || s.startsWith(QLatin1String("22"))) return EngineCode::InvalidValue;
    if (stateInUse(s)) return EngineCode::Locked;
    if (s == QLatin1String("42P01")) return EngineCode::NotFound;
    if (s == QLatin1String("42501") || s == QLatin1String("25006") || s.startsWith(QLatin1String("28")))
        return EngineCode::Locked; // refused: rights, a read-only transaction, the login
    if (s.startsWith(QLatin1String("42"))) return EngineCode::SqlError;
    if (s.startsWith(QLatin1String("08")) || s == QLatin1String("3D000") || s.startsWith(QLatin1String("57P")))
        return EngineCode::NotFound; // the server or the database cannot be reached
    if (s == QLatin1String("53100")) return EngineCode::WriteError; // disk full
    if (s.startsWith(QLatin1String("XX")) || s.startsWith(QLatin1String("58"))) return EngineCode::ReadError;
    return EngineCode::General;
}

// The server's message and its detail, without the "ERROR:" prefixes, the context lines and
// the SQLSTATE the driver appends.
QString serverText(const QString& text) {
    static const QRegularExpression tail(QStringLiteral("\\s*\\(\\w{5}\\)$"));
    static const QRegularExpression label(QStringLiteral("^(ERROR|FATAL|DETAIL):\\s*"));
    QString all = text.trimmed();
    all.remove(tail);
    QStringList kept;
    for (QString line : all.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("CONTEXT:")) || line.startsWith(QLatin1String("HINT:")) ||
            line.startsWith(QLatin1String("LINE ")) || line.startsWith(QLatin1Char('^')))
            continue;
        kept << line.remove(label);
    }
    return kept.join(QLatin1Char(' ')).trimmed();
}

} // namespace

int engineCodeOf(const QSqlError& error) {
    if (isSqlState(error.nativeErrorCode())) return codeOfState(error.nativeErrorCode());
    bool ok = false;
    const int native = error.nativeErrorCode().toInt(&ok);
    const QString text = error.databaseText();
    if (!ok) {
        if (error.type() == QSqlError::ConnectionError) return EngineCode::NotFound;
        return error.type() == QSqlError::NoError ? EngineCode::None : EngineCode::General;
    }
    // The driver reports SQLite's extended codes; the low byte is the primary code.
    switch (native & 0xff) {
    case 0:
        return EngineCode::None;
    case 3: // permission
    case 5: // busy
    case 6: // locked
    case 8: // read-only file
        return EngineCode::Locked;
    case 10: // I/O
        if (native == 266 || native == 522) return EngineCode::ReadError;
        return EngineCode::WriteError;
    case 11:
        return EngineCode::FileCorrupt;
    case 13:
        return EngineCode::WriteError; // disk full
    case 14:
        return EngineCode::NotFound; // cannot open the file
    case 26:
        return EngineCode::HeaderCorrupt;
    case 19:
        if (native == 2067 || native == 1555 || text.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive))
            return EngineCode::KeyViolation;
        if (native == 1299 || text.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive))
            return EngineCode::RequiredField;
        return EngineCode::InvalidValue;
    case 20:
        return EngineCode::InvalidValue;
    case 1:
        if (text.startsWith(QLatin1String("no such table"), Qt::CaseInsensitive)) return EngineCode::NotFound;
        return EngineCode::SqlError;
    default:
        return EngineCode::General;
    }
}

EngineError engineErrorFrom(const QSqlError& error, const QString& context) {
    if (isSqlState(error.nativeErrorCode())) {
        QString text = serverText(error.databaseText());
        if (text.isEmpty()) text = error.driverText().trimmed();
        if (!context.isEmpty()) text += QStringLiteral(" (") + context + QLatin1Char(')');
        // A server's codes are not numbers; what inUse() asks is told with the embedded engine's
        // busy code, so that both engines' waits are retried alike.
        return EngineError(codeOfState(error.nativeErrorCode()), text, stateInUse(error.nativeErrorCode()) ? 5 : 0);
    }
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    if (text.isEmpty()) text = QStringLiteral("Database error");
    if (!context.isEmpty()) text += QStringLiteral(" (") + context + QLatin1Char(')');
    bool ok = false;
    const int native = error.nativeErrorCode().toInt(&ok);
    return EngineError(engineCodeOf(error), text, ok ? native : 0);
}

} // namespace qv
