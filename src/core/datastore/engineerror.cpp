#include "core/datastore/engineerror.h"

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

int engineCodeOf(const QSqlError& error) {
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
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    if (text.isEmpty()) text = QStringLiteral("Database error");
    if (!context.isEmpty()) text += QStringLiteral(" (") + context + QLatin1Char(')');
    bool ok = false;
    const int native = error.nativeErrorCode().toInt(&ok);
    return EngineError(engineCodeOf(error), text, ok ? native : 0);
}

} // namespace qv
