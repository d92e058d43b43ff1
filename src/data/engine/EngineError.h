#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The numbers the program tests on an engine error. The damaged-data numbers all lead to the same
// repair path (isDamaged); the others each have their own reaction in the program.
namespace EngineCode {

// Damaged data. SQLite conditions map onto the first five; the rest are recognised as damage
// when they come from elsewhere (an error saved with its number, a peer program).
constexpr int DamagedRecord = 8711;
constexpr int DamagedTable = 8961; // SQLITE_CORRUPT: a table or the schema is malformed
constexpr int DamagedBlob = 8962;
constexpr int DamagedIndex = 8963; // SQLITE_CORRUPT_INDEX, or an index the integrity check rejects
constexpr int DamagedFile = 8965;  // SQLITE_NOTADB: the file is not a database (any more)
constexpr int ReadFailure = 9217;  // SQLITE_IOERR_READ, SQLITE_IOERR_SHORT_READ
constexpr int WriteFailure = 9218; // every other SQLITE_IOERR
constexpr int DamagedHeader = 9998;
constexpr int DamagedLockFile = 10023;
constexpr int DamagedTempFile = 10029;

constexpr int RowChanged = 8708;     // the row was changed or deleted since it was read
constexpr int KeyViolation = 9729;   // a second row with the same primary (or unique) key
constexpr int TableNotFound = 11010; // no such table in the database, or no database file
constexpr int RowLocked = 10241;     // the row is being edited by another running copy (or the
                                     // database is busy with another copy's write)
constexpr int RowUnlockFailed = 10258;
constexpr int AccessDenied = 11013; // exclusive use refused: another copy has the table open,
                                    // or the folder or file is not writable
constexpr int OlderFormat = 12035;  // the database file has an older format: upgrade it

constexpr int General = 10000;      // any other engine failure (SQL syntax, no such column...)
constexpr int InvalidValue = 10001; // a value that does not fit its field: too long, out of
                                    // range, not of the field's type, or a required one missing
constexpr int NewerFormat = 10002;  // the file was written by a newer version of the program
constexpr int WrongState = 10003;   // an operation the data set's state does not allow (post
                                    // while browsing, field of a closed table, nested transaction)
constexpr int ReadOnly = 10004;     // a statement that could change data, run where only reading
                                    // is allowed (an SQL file opened, a report template)
constexpr int ConnectionLost = 10005; // the connection to the database server was lost: what
                                      // was being done was not saved; the next action connects
                                      // again

// True for every code of damaged data, blob or index and read or write failure: the codes that
// OpenTableSafely answers with a repair.
bool isDamaged(int code);

} // namespace EngineCode

// The one exception type of the engine adapter: a numeric code from EngineCode and a message
// for the user (which names the table and field where there is one). `field` names the field at
// fault, when there is one, so that a window can put the focus on its editor.
class EngineError : public std::exception
{
public:
    EngineError(int code, const QString &message, const QString &field = QString());

    int code() const noexcept { return m_code; }
    const QString &message() const noexcept { return m_message; }
    const QString &field() const noexcept { return m_field; }
    bool isDamaged() const noexcept { return EngineCode::isDamaged(m_code); }

    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_code;
    QString m_message;
    QString m_field;
    QByteArray m_what;
};
