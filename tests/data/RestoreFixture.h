#pragma once

// A data folder with rows in every table and a shared settings file, a data module connected to it
// and helpers to write ZIP archives by hand, for the restore tests.

#include "EngineFixture.h"

#include "common/Clock.h"
#include "common/WaitCursor.h"
#include "data/Schema.h"
#include "data/SeedData.h"
#include "data/SeedWriter.h"
#include "data/fDM.h"
#include "settings/Config.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QDirIterator>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <memory>

// What a restore says when it is done: where the data it replaced was saved.
inline const QString Restored =
    QStringLiteral("Data restored. The data it replaced was saved in *");

// The configuration and the data module receive pointers to members declared above them. Members
// are destroyed in reverse order, so dm goes first, then config, while the prompter, clock and
// cursor still exist. Keep that order when adding members.
struct RestoreFixture
{
    TestFolder folder;
    // Ends with a path separator, since file names are appended to it directly.
    QString data;
    ScriptedPrompter prompter;
    // A backup made through dm is therefore named 2024-05-06_10-11-12.zip.
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))};
    CountingCursor cursor;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;

    // Without a database the folder also gets no settings file, and dm knows the folder but stays
    // unconnected.
    explicit RestoreFixture(bool withDatabase = true)
    {
        data = folder.makeDir(QStringLiteral("data"));
        config = std::make_unique<TConfig>(&prompter, folder.makeDir(QStringLiteral("program")),
                                           folder.makeDir(QStringLiteral("user")));
        config->Initialize();
        config->DataPath = data;
        if (withDatabase) {
            Schema::createDatabase(data);
            Database db(data);
            db.connect();
            SeedWriter::write(db, SeedData::demoBusiness(QDate(2024, 5, 6)));
            db.disconnect();
            // Every table holds something to bring back.
            RawDb raw(data + Database::FileName);
            raw.value(QStringLiteral("INSERT INTO Users (LoginID, LastIn) VALUES ('ann', "
                                     "'2024-05-06 08:00:00.000')"));
            raw.value(QStringLiteral("INSERT INTO EmployeeTime (EmployeeID, StartTime) VALUES "
                                     "('MariaLopez', '2024-05-06 08:00:00.000')"));
            raw.value(QStringLiteral("INSERT INTO Messages (EmployeeID, MessageTimeStamp, "
                                     "Message) VALUES ('MariaLopez', '2024-05-06 09:00:00.000', "
                                     "'Hello')"));
            TestFolder::writeFile(data + QStringLiteral("Rostavo.Ini"),
                                  "[Options]\nReportsFolder=before\n");
        }
        dm = std::make_unique<TDM>(*config, Ports{&prompter, &clock, &cursor});
        // Stopped so that it cannot fire while a test runs an event loop, as a modal dialog does.
        dm->TimerCheckForUnderstaffedSchedules.stop();
        dm->DB.setFolder(data);
        if (withDatabase)
            dm->DB.connect();
    }

    // Every row of every table, as text, table by table.
    QStringList dump()
    {
        QStringList out;
        // A separate connection sees committed data only, whatever dm is in the middle of.
        RawDb raw(data + Database::FileName);
        for (const QString &t : Schema::tableNames()) {
            out << QStringLiteral("## ") + t;
            // Sorting by rowid makes two dumps comparable line by line. A query that fails puts
            // its error text in the list, so it shows up as a difference too.
            out << raw.column(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t));
        }
        return out;
    }

    // The data folder's files (not the backups, lock files or scratch folders) with their bytes.
    QMap<QString, QByteArray> files(bool withDatabase = false) const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = QDir(data).relativeFilePath(path);
            if (rel.startsWith(QLatin1String("Backup/")) ||
                rel.startsWith(Database::LockFolderName + QLatin1Char('/')))
                continue;
            // The prefix test also covers the files SQLite keeps beside the database, such as one
            // ending in "-wal".
            if (!withDatabase && rel.startsWith(Database::FileName))
                continue;
            out.insert(rel, TestFolder::readFile(path));
        }
        return out;
    }

    // Call this before the restore that asks the question. The text must match exactly, data path
    // included.
    void expectConfirm(Prompter::Answer answer)
    {
        prompter.expectTask(Prompter::Icon::Question, QStringLiteral("Confirm Overwrite"),
                            QStringLiteral("Overwrite data"),
                            QStringLiteral("Are you sure you want to overwrite your existing data "
                                           "in ") +
                                data + QStringLiteral(" with this archived data?"),
                            answer);
    }
};

// Writes a ZIP archive from (entry name, bytes); `links` names entries stored as symbolic links.
inline bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries,
                     const QStringList &links = {})
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto &e : entries) {
        QuaZipFile out(&zip);
        QuaZipNewInfo info(e.first);
        // For a link the entry's bytes are the path it points to. Octal 0120000 is the Unix file
        // type for a symbolic link and 0777 its permissions.
        if (links.contains(e.first))
            info.externalAttr = quint32(0120777) << 16; // a link, in the Unix attribute bits
        if (!out.open(QIODevice::WriteOnly, info))
            return false;
        out.write(e.second);
        out.close();
    }
    // Closing writes the archive's central directory, so the error state is read only afterwards.
    zip.close();
    return zip.getZipError() == 0;
}
