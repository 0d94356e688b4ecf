#pragma once

// Database failures as the program tells them apart: by numeric engine code, never by the
// driver's text. Every data-store operation that fails throws EngineError.
//
//   try { dm.tblClasses.post(); }
//   catch (const qv::EngineError& e) {
//       if (e.code() == qv::EngineCode::KeyViolation) ...   // 9729
//       qv::MsgBox(e.message(), qv::MsgIcon::Warning);
//   }

#include <QString>
#include <stdexcept>

class QSqlError;

namespace qv {

namespace EngineCode {
enum : int {
    None = 0,
    EndOfBlob = 8711,
    RecordDeleted = 8708, // the row was deleted by someone else meanwhile
    HeaderCorrupt = 8961, // not a database / header unreadable
    FileCorrupt = 8962,   // damaged pages
    MemoCorrupt = 8963,
    IndexCorrupt = 8965,
    ReadError = 9217,
    WriteError = 9218,
    KeyViolation = 9729,  // duplicate key in a unique or primary index
    InvalidValue = 9731,  // a value that does not fit its field (type, size)
    RequiredField = 9732, // a required field was left empty
    InvalidBlobOffset = 9998,
    InvalidIndexDesc = 10023,
    InvalidBlobLen = 10029,
    TableNotOpen = 10244, // the component is closed (or the database not connected)
    NotFound = 11010,     // database file or table does not exist
    Locked = 11013,       // in use / locked / busy / access refused
    SqlError = 11949,     // a statement the engine could not prepare or run
    OldVersion = 12035,   // file of an older format
    General = 10000,
};
}

// True for the codes a damaged table raises and a repair (index rebuild) may mend.
bool isRepairCode(int code);

class EngineError : public std::runtime_error {
public:
    // `native` is the driver's own code when the error came from the driver (0 otherwise).
    EngineError(int code, const QString& message, int native = 0);
    int code() const { return m_code; }
    QString message() const { return m_message; }
    int nativeCode() const { return m_native; }
    // Another connection holds a lock: worth trying again in a moment. Other 11013 cases (a
    // read-only file, refused access) are not.
    bool inUse() const;

private:
    int m_code;
    QString m_message;
    int m_native;
};

// Maps a driver error to an engine error; `context` (a statement or an action) is appended to
// the message when given.
EngineError engineErrorFrom(const QSqlError& error, const QString& context = {});
// The engine code alone.
int engineCodeOf(const QSqlError& error);

} // namespace qv
