#pragma once

// Small helpers shared by the engine adapter's tests.

#include "data/engine/Database.h"
#include "data/engine/EngineError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>

// The code of the EngineError `fn` throws; 0 when it throws none. Other exceptions pass.
inline int engineCode(const std::function<void()> &fn, QString *message = nullptr)
{
    try {
        fn();
    } catch (const EngineError &e) {
        if (message)
            *message = e.message();
        return e.code();
    }
    return 0;
}

// A plain SQLite connection beside the adapter, to look at (or damage) the file as it is.
class RawDb
{
public:
    explicit RawDb(const QString &file)
        : m_name(QStringLiteral("raw-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.open();
    }
    ~RawDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Runs a statement; returns the first column of the first row (or the error text).
    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            return QString(QStringLiteral("ERROR: ") + q.lastError().text());
        if (!q.next())
            return QVariant();
        return q.isNull(0) ? QVariant() : q.value(0);
    }
    QStringList column(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        QStringList out;
        if (!q.exec())
            return {QStringLiteral("ERROR: ") + q.lastError().text()};
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }

private:
    QString m_name;
};
