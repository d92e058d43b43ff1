#include "data/engine/EngineError.h"

namespace EngineCode {

bool isDamaged(int code)
{
    switch (code) {
    case DamagedRecord:
    case DamagedTable:
    case DamagedBlob:
    case DamagedIndex:
    case DamagedFile:
    case ReadFailure:
    case WriteFailure:
    case DamagedHeader:
    case DamagedLockFile:
    case DamagedTempFile:
        return true;
    default:
        return false;
    }
}

} // namespace EngineCode

EngineError::EngineError(int code, const QString &message, const QString &field)
    : m_code(code), m_message(message), m_field(field), m_what(message.toUtf8())
{
}
