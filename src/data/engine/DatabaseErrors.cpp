// The engine adapter's error mapping: SQLite result codes onto EngineError, with the file and
// the object worked on in the message.

#include "data/engine/DatabaseImpl.h"
#include "data/engine/ServerEngine.h"

#include <QDir>
#include <QSqlError>

#include <sqlite3.h>

// Sorts an SQLite failure into the EngineCode that callers act on, and words the message with the
// file, the object worked on and SQLite's own text. The primary code picks the group, and the full
// extended code then separates cases within it, such as a damaged index from a damaged table.
// Codes without a group become General. The two Impl::error overloads lead here for the file,
// while errors from a server take their own mapping.
EngineError sqliteError(int code, const QString &text, const QString &context,
                        const QString &filePath)
{
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff is 19, SQLITE_CONSTRAINT.
    const int primary = code & 0xff;
    const QString file = QDir::toNativeSeparators(filePath);
    const QString where = context.isEmpty() ? QString() : QStringLiteral(" (") + context + ')';
    switch (primary) {
    // A plain SQLITE_CORRUPT without an extended part counts as table damage.
    case SQLITE_CORRUPT:
        return EngineError(
            code == SQLITE_CORRUPT_INDEX ? EngineCode::DamagedIndex : EngineCode::DamagedTable,
            QStringLiteral("The database file \"%1\" is damaged%2: %3.").arg(file, where, text));
    case SQLITE_NOTADB:
        return EngineError(
            EngineCode::DamagedFile,
            QStringLiteral("The file \"%1\" is damaged or is not a database: %2.").arg(file, text));
    case SQLITE_IOERR:
        if (code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ) {
            return EngineError(EngineCode::ReadFailure,
                               QStringLiteral("Reading the database file \"%1\" failed%2: %3.")
                                   .arg(file, where, text));
        }
        return EngineError(EngineCode::WriteFailure,
                           QStringLiteral("Writing the database file \"%1\" failed%2: %3.")
                               .arg(file, where, text));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EngineError(EngineCode::RowLocked,
                           QStringLiteral("The database is locked by another running copy of the "
                                          "program%1: %2.")
                               .arg(where, text));
    case SQLITE_CONSTRAINT: {
        if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE) {
            return EngineError(EngineCode::KeyViolation,
                               QStringLiteral("Key violation%1: a row with the same key already "
                                              "exists (%2).")
                                   .arg(where, text));
        }
        // SQLite gives the column only in its text, so it is parsed from there: "NOT NULL
        // constraint failed: Employees.Name" yields Employees and Name.
        static const QRegularExpression notNull(
            QStringLiteral("NOT NULL constraint failed: ([^.]+)\\.(.+)$"));
        const QRegularExpressionMatch m = notNull.match(text);
        if (m.hasMatch()) {
            QString table = m.captured(1);
            // During a restructure the failing table is the temporary copy; without its suffix the
            // message names the table the user knows.
            table.remove(QStringLiteral("__restructure"));
            return EngineError(EngineCode::InvalidValue,
                               QStringLiteral("Field \"%1\" of table \"%2\" needs a value.")
                                   .arg(m.captured(2), table));
        }
        return EngineError(EngineCode::InvalidValue,
                           QStringLiteral("A value does not fit%1: %2.").arg(where, text));
    }
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return EngineError(EngineCode::AccessDenied,
                           QStringLiteral("Access to the database file \"%1\" was denied%2: %3.")
                               .arg(file, where, text));
    default:
        break;
    }
    if (context.isEmpty())
        return EngineError(EngineCode::General, QStringLiteral("SQL error: %1.").arg(text));
    return EngineError(EngineCode::General, QStringLiteral("Error in %1: %2.").arg(context, text));
}

// A server's codes must stay out of the SQLite switch: PostgreSQL's 23505, a unique violation,
// would be masked to 209 and end up as General.
EngineError Database::Impl::error(const QSqlError &e, const QString &context) const
{
    if (onServer())
        return ServerEngine::error(e, context);
    return error(e.nativeErrorCode().toInt(), e.databaseText(), context);
}

// Takes a bare code and text, for failures that do not come as a QSqlError, and adds the connected
// file's path.
EngineError Database::Impl::error(int code, const QString &text, const QString &context) const
{
    return sqliteError(code, text, context, filePath());
}
