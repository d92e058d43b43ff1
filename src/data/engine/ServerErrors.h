#pragma once

#include "data/engine/EngineError.h"

#include <QString>

class QSqlError;

// The server's errors mapped onto the same EngineCode numbers as SQLite's: a row another copy
// holds 10241, a row gone since it was read 8708, a refused exclusive use 11013, a key violation
// 9729, a value that does not fit 10001, a server that cannot be reached.
namespace ServerErrors {

// Maps a QPSQL error (its SQLSTATE) onto an EngineError. `context` names the object worked on
// ("table \"Employees\"") for the message.
EngineError map(const QSqlError &e, const QString &context = QString());
EngineError map(const QString &sqlState, const QString &text, const QString &context);

} // namespace ServerErrors
