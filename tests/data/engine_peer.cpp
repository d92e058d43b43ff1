// Another running copy of the program, as far as the database goes: tst_multiprocess starts it
// and drives it through standard input, one tab-separated command per line, one reply per line
// ("OK [value]" or "ERR code message").

#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "support/TestEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <iostream>
#include <map>
#include <memory>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<Database> db;
    std::map<QString, std::unique_ptr<Table>> tables;
    const auto table = [&](const QString &name) -> Table & {
        auto &t = tables[name];
        if (!t)
            t = std::make_unique<Table>(*db, name);
        return *t;
    };

    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList a = QString::fromStdString(line).split(QLatin1Char('\t'));
        const QString cmd = a.value(0);
        QString reply = QStringLiteral("OK");
        try {
            if (cmd == QLatin1String("connect")) {
                // The folder's own file, or the server its settings name.
                db = std::make_unique<Database>();
                TestEngine::attach(*db, a.value(1));
                db->setExpectedTables(Schema::tables());
                db->connect();
            } else if (cmd == QLatin1String("open")) {
                table(a.value(1)).open();
            } else if (cmd == QLatin1String("openx")) {
                table(a.value(1)).openExclusive();
            } else if (cmd == QLatin1String("close")) {
                table(a.value(1)).close();
            } else if (cmd == QLatin1String("locate")) {
                reply += table(a.value(1)).locate(a.value(2), a.value(3)) ? QStringLiteral(" 1")
                                                                          : QStringLiteral(" 0");
            } else if (cmd == QLatin1String("edit")) {
                if (!table(a.value(1)).edit())
                    reply = QStringLiteral("ERR 0 abandoned");
            } else if (cmd == QLatin1String("set")) {
                table(a.value(1)).setValue(a.value(2), a.value(3));
            } else if (cmd == QLatin1String("get")) {
                reply += QLatin1Char(' ') + table(a.value(1)).asString(a.value(2));
            } else if (cmd == QLatin1String("post")) {
                table(a.value(1)).post();
            } else if (cmd == QLatin1String("cancel")) {
                table(a.value(1)).cancel();
            } else if (cmd == QLatin1String("delete")) {
                table(a.value(1)).deleteRecord();
            } else if (cmd == QLatin1String("sql")) {
                Query q(*db);
                q.setSql(a.value(1));
                reply += QLatin1Char(' ') + QString::number(q.execute());
            } else if (cmd == QLatin1String("sqlfor")) {
                // The statement again and again, each its own transaction, for a given time.
                QElapsedTimer timer;
                timer.start();
                int runs = 0;
                while (timer.elapsed() < a.value(1).toInt()) {
                    Query q(*db);
                    q.setSql(a.value(2));
                    q.execute();
                    ++runs;
                }
                reply += QLatin1Char(' ') + QString::number(runs);
            } else if (cmd == QLatin1String("quit")) {
                std::cout << "OK" << std::endl;
                break;
            } else {
                reply = QStringLiteral("ERR 0 unknown command ") + cmd;
            }
        } catch (const EngineError &e) {
            reply = QStringLiteral("ERR %1 %2").arg(e.code()).arg(e.message());
        }
        std::cout << reply.toStdString() << std::endl;
    }
    tables.clear();
    return 0;
}
