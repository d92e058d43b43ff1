// The server's errors (their SQLSTATE) mapped onto the engine codes the program tests.

#include "data/engine/ServerErrors.h"

#include <QRegularExpression>
#include <QSqlError>

namespace ServerErrors {

namespace {

QString where(const QString &context)
{
    return context.isEmpty() ? QString() : QStringLiteral(" (") + context + ')';
}

} // namespace

EngineError map(const QSqlError &e, const QString &context)
{
    // libpq's text starts with the severity ("ERROR:  ") and may add a position
    // line.
    QString text = e.databaseText().trimmed();
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s*"));
    text.remove(severity);
    text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    // A connection already gone leaves only the driver's words, if any.
    if (text.isEmpty())
        text = e.driverText().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("no reason given");
    return map(e.nativeErrorCode(), text, context);
}

EngineError map(const QString &sqlState, const QString &text, const QString &context)
{
    const QString cls = sqlState.left(2);
    if (sqlState == QLatin1String("55P03") || sqlState == QLatin1String("40P01")) {
        return EngineError(EngineCode::RowLocked,
                           QStringLiteral("The row is being edited by another running copy of the "
                                          "program%1: %2")
                               .arg(where(context), text));
    }
    if (sqlState == QLatin1String("40001")) {
        return EngineError(EngineCode::RowChanged,
                           QStringLiteral("The row was changed by another running copy of the "
                                          "program%1: %2")
                               .arg(where(context), text));
    }
    if (sqlState == QLatin1String("23505")) {
        return EngineError(EngineCode::KeyViolation,
                           QStringLiteral("Key violation%1: a row with the same key already "
                                          "exists (%2).")
                               .arg(where(context), text));
    }
    if (sqlState == QLatin1String("23502")) {
        static const QRegularExpression column(QStringLiteral("column \"([^\"]+)\""));
        static const QRegularExpression relation(QStringLiteral("relation \"([^\"]+)\""));
        const auto c = column.match(text);
        const auto r = relation.match(text);
        if (c.hasMatch() && r.hasMatch()) {
            return EngineError(EngineCode::InvalidValue,
                               QStringLiteral("Field \"%1\" of table \"%2\" needs a value.")
                                   .arg(c.captured(1), r.captured(1)));
        }
    }
    if (sqlState == QLatin1String("23514")) {
        // Our checks are named "<Field>_size" and "<Field>_range".
        static const QRegularExpression check(
            QStringLiteral("relation \"([^\"]+)\" violates check constraint "
                           "\"(.+)_(size|range)\""));
        const auto m = check.match(text);
        if (m.hasMatch()) {
            return EngineError(EngineCode::InvalidValue,
                               QStringLiteral("The value of field \"%1\" of table \"%2\" is %3.")
                                   .arg(m.captured(2), m.captured(1),
                                        m.captured(3) == QLatin1String("size")
                                            ? QStringLiteral("too long")
                                            : QStringLiteral("out of range")));
        }
    }
    if (cls == QLatin1String("23") || cls == QLatin1String("22")) {
        return EngineError(EngineCode::InvalidValue,
                           QStringLiteral("A value does not fit%1: %2").arg(where(context), text));
    }
    if (sqlState == QLatin1String("42P01")) {
        return EngineError(
            EngineCode::TableNotFound,
            QStringLiteral("There is no such table on the server%1: %2").arg(where(context), text));
    }
    if (sqlState == QLatin1String("42P07")) {
        return EngineError(
            EngineCode::KeyViolation,
            QStringLiteral("The table exists already%1: %2").arg(where(context), text));
    }
    if (sqlState == QLatin1String("XX001")) {
        return EngineError(
            EngineCode::DamagedTable,
            QStringLiteral("The server reports damaged data%1: %2").arg(where(context), text));
    }
    if (sqlState == QLatin1String("XX002")) {
        return EngineError(
            EngineCode::DamagedIndex,
            QStringLiteral("The server reports a damaged index%1: %2").arg(where(context), text));
    }
    if (cls == QLatin1String("28") || sqlState == QLatin1String("42501")) {
        return EngineError(EngineCode::AccessDenied,
                           QStringLiteral("Access to the database server was denied%1: %2")
                               .arg(where(context), text));
    }
    if (sqlState == QLatin1String("57014")) {
        return EngineError(EngineCode::General,
                           QStringLiteral("The database server cancelled the statement, which "
                                          "took longer than allowed%1: %2")
                               .arg(where(context), text));
    }
    if (cls == QLatin1String("08") || cls == QLatin1String("57") || sqlState.isEmpty()) {
        return EngineError(EngineCode::General,
                           QStringLiteral("The database server cannot be reached%1: %2")
                               .arg(where(context), text));
    }
    if (context.isEmpty())
        return EngineError(EngineCode::General, QStringLiteral("SQL error: %1").arg(text));
    return EngineError(EngineCode::General, QStringLiteral("Error in %1: %2").arg(context, text));
}

} // namespace ServerErrors
