#include "data/Restore.h"

#include "data/Backup.h"
#include "data/Schema.h"
#include "data/Upgrade.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/FolderLock.h"
#include "settings/Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

// Reading a backup archive for a restore: its entries unpacked flat, its database or server dump
// checked before anything of the folder changes, and the files put in place all or none.
namespace Restore {

namespace {

// Files the engine keeps beside the database while it is open. One from an archive would be
// read as the restored database's log.
bool isEngineWorkFile(const QString &name)
{
    const QString db = Database::FileName;
    for (const QString &suffix :
         {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (name.compare(db + suffix, Qt::CaseInsensitive) == 0)
            return true;
    }
    return name.compare(Database::LockFolderName, Qt::CaseInsensitive) == 0;
}

} // namespace

bool flatName(const QString &entryName, QString *flat, QString *why, Target target,
              Qt::CaseSensitivity names)
{
    flat->clear();
    const auto refuse = [&](const QString &reason) {
        *why = QStringLiteral("The archive entry \"%1\" %2.").arg(entryName, reason);
        return false;
    };
    if (entryName.isEmpty())
        return refuse(QStringLiteral("has no name"));
    for (const QChar c : entryName) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return refuse(QStringLiteral("holds control characters"));
    }
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')) ||
        (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter()))
        return refuse(QStringLiteral("names an absolute path"));
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return refuse(QStringLiteral("climbs out of the folder"));
        if (part.contains(QLatin1Char(':')))
            return refuse(QStringLiteral("is not a plain file name"));
    }
    if (name.endsWith(QLatin1Char('/')))
        return true; // a folder: its files come flat on their own
    const QString last = parts.last();
    if (last == QLatin1String("."))
        return refuse(QStringLiteral("is not a plain file name"));
    if (isEngineWorkFile(last))
        return refuse(QStringLiteral("is a working file of the database, not data"));
    // The program's own files by the names the folder uses for them, where the folder's file
    // system takes names in another letter case for the same file (an archive from such a
    // system may spell them so): there "ROSTAVO.DB" would replace the database unchecked.
    QString name_ = last;
    for (const QString &known : {Database::FileName, QStringLiteral("Rostavo.Ini"),
                                 Backup::SecurityFileName, Backup::ServerDumpName}) {
        if (name_.compare(known, names) == 0)
            name_ = known;
    }
    // Unpacked into a folder, a server's dump would restore nothing while its settings file
    // switched the folder to the server; a folder's own file beside a server's tables would be
    // a stale copy that nothing reads. Refused in any letter case.
    if (target == Target::Folder && name_.compare(Backup::ServerDumpName, Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("holds the tables of a PostgreSQL server, which are restored "
                                     "on the server with pg_restore, not into a folder"));
    if (target == Target::Server && name_.compare(Database::FileName, Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("holds a folder's own database file, which a folder whose "
                                     "tables are on a PostgreSQL server does not use"));
    *flat = name_;
    return true;
}

bool extractFlat(const QString &archive, const QString &folder, QStringList *written,
                 QString *error, Target target, Qt::CaseSensitivity names)
{
    written->clear();
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip)) {
        *error = QStringLiteral("\"%1\" cannot be read as a ZIP archive (error %2).")
                     .arg(QDir::toNativeSeparators(archive))
                     .arg(zip.getZipError());
        return false;
    }

    // Every name is checked before the first byte is written.
    struct Item
    {
        QString entry, flat;
    };
    QList<Item> items;
    QSet<QString> seen;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            *error = QStringLiteral("The archive \"%1\" is damaged (error %2).")
                         .arg(QDir::toNativeSeparators(archive))
                         .arg(zip.getZipError());
            return false;
        }
        QString flat;
        if (!flatName(info.name, &flat, error, target, names))
            return false;
        if (info.isSymbolicLink()) {
            *error =
                QStringLiteral("The archive entry \"%1\" is a link, not a file.").arg(info.name);
            return false;
        }
        if (flat.isEmpty())
            continue;
        // Two entries the folder would take for one file.
        const QString key = names == Qt::CaseInsensitive ? flat.toLower() : flat;
        if (seen.contains(key)) {
            *error = QStringLiteral("The archive holds more than one file named \"%1\".").arg(flat);
            return false;
        }
        seen.insert(key);
        items.append({info.name, flat});
    }
    if (zip.getZipError() != 0) {
        *error = QStringLiteral("The archive \"%1\" is damaged (error %2).")
                     .arg(QDir::toNativeSeparators(archive))
                     .arg(zip.getZipError());
        return false;
    }

    for (const Item &item : items) {
        if (!zip.setCurrentFile(item.entry)) {
            *error =
                QStringLiteral("The archive entry \"%1\" cannot be found again.").arg(item.entry);
            return false;
        }
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The archive entry \"%1\" cannot be read (error %2).")
                         .arg(item.entry)
                         .arg(in.getZipError());
            return false;
        }
        QFile out(QDir(folder).filePath(item.flat));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = QStringLiteral("Cannot write \"%1\": %2")
                         .arg(QDir::toNativeSeparators(out.fileName()), out.errorString());
            return false;
        }
        char buffer[1 << 16];
        for (;;) {
            const qint64 n = in.read(buffer, sizeof buffer);
            if (n < 0) {
                *error = QStringLiteral("The archive entry \"%1\" is damaged (error %2).")
                             .arg(item.entry)
                             .arg(in.getZipError());
                return false;
            }
            if (n == 0)
                break;
            if (out.write(buffer, n) != n) {
                *error = QStringLiteral("Cannot write \"%1\": %2")
                             .arg(QDir::toNativeSeparators(out.fileName()), out.errorString());
                return false;
            }
        }
        in.close();
        // The checksum is compared when the entry is closed.
        if (in.getZipError() != 0) {
            *error = QStringLiteral("The archive entry \"%1\" is damaged (error %2).")
                         .arg(item.entry)
                         .arg(in.getZipError());
            return false;
        }
        if (!out.flush()) {
            *error = QStringLiteral("Cannot write \"%1\": %2")
                         .arg(QDir::toNativeSeparators(out.fileName()), out.errorString());
            return false;
        }
        out.close();
        written->append(item.flat);
    }
    zip.close();
    return true;
}

QString checkDatabase(const QString &file)
{
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
            return QStringLiteral("\"%1\" in the archive is not a database.")
                .arg(Database::FileName);
    }
    const QString name = QStringLiteral("rostavo-restore-check-") + QUuid::createUuid().toString();
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            why = QStringLiteral("The archive's database cannot be opened: %1")
                      .arg(db.lastError().text());
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() ||
                q.value(0).toString() != QLatin1String("ok")) {
                why = QStringLiteral("The archive's database is damaged (%1).")
                          .arg(q.lastError().isValid() ? q.lastError().text()
                                                       : q.value(0).toString());
            }
            q.finish();
            if (why.isEmpty() && q.exec(QStringLiteral("PRAGMA user_version")) && q.next() &&
                q.value(0).toInt() > Database::FileFormat) {
                why = QStringLiteral("The archive's database was written by a newer version of "
                                     "the program; this version cannot read it.");
            }
            q.finish();
            QStringList tables;
            if (why.isEmpty() &&
                q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
                while (q.next())
                    tables << q.value(0).toString();
            }
            q.finish();
            QStringList missing;
            for (const QString &t : Schema::requiredTables()) {
                if (!tables.contains(t, Qt::CaseInsensitive))
                    missing << t;
            }
            if (why.isEmpty() && !missing.isEmpty()) {
                why = QStringLiteral("The archive's database does not hold the program's tables "
                                     "(%1 missing); it is not a backup of a data folder.")
                          .arg(missing.join(QStringLiteral(", ")));
            }
            if (why.isEmpty() && tables.contains(Database::VersionTable, Qt::CaseInsensitive) &&
                q.exec(QStringLiteral(
                    "SELECT \"TableName\", \"Major\", \"Minor\" FROM \"TableVersions\""))) {
                while (q.next() && why.isEmpty()) {
                    const TableVersion known = CurrentTableVersion(q.value(0).toString());
                    const int major = q.value(1).toInt();
                    const int minor = q.value(2).toInt();
                    if (Schema::table(q.value(0).toString()) &&
                        (major > known.major || (major == known.major && minor > known.minor))) {
                        why = QStringLiteral("The archive's table %1 has version %2.%3, newer "
                                             "than this program knows (%4); it was written by a "
                                             "newer version of the program.")
                                  .arg(q.value(0).toString())
                                  .arg(major)
                                  .arg(minor)
                                  .arg(known.toString());
                    }
                }
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return why;
}

QString folderInTheWay(const QString &folder, const QStringList &files)
{
    for (const QString &name : files) {
        const QFileInfo there(QDir(folder).filePath(name));
        if (there.isDir() || (there.isSymLink() && !there.isFile())) {
            return QStringLiteral("The archive holds a file \"%1\" where the data folder holds a "
                                  "folder of that name; it is not a backup of a data folder.")
                .arg(name);
        }
    }
    return QString();
}

Qt::CaseSensitivity folderNameCase(const QString &folder)
{
    // A probe spelt in small letters, looked for in capitals.
    const QString probe =
        QStringLiteral(".rostavo-case-") + QUuid::createUuid().toString(QUuid::Id128);
    QFile f(QDir(folder).filePath(probe));
    if (!f.open(QIODevice::WriteOnly))
        return Qt::CaseSensitive;
    f.close();
    const bool same = QFileInfo::exists(QDir(folder).filePath(probe.toUpper()));
    f.remove();
    return same ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

namespace {

// Runs pg_restore with `arguments` on `dump`; its output, or why it failed.
bool pgRestoreRead(const QStringList &arguments, const QString &dump, QByteArray *output,
                   QString *why)
{
    const QString program = Backup::serverProgram(QStringLiteral("pg_restore"));
    if (program.isEmpty()) {
        *why = QStringLiteral("The PostgreSQL program pg_restore is not installed.");
        return false;
    }
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments + QStringList{dump});
    p.start();
    if (!p.waitForStarted() || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        *why = QStringLiteral("\"%1\" in the archive cannot be read as a server's dump%2")
                   .arg(Backup::ServerDumpName,
                        said.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + said);
        return false;
    }
    *output = p.readAllStandardOutput();
    return true;
}

} // namespace

QString checkServerDump(const QString &dump)
{
    QByteArray list;
    QString why;
    if (!pgRestoreRead({QStringLiteral("--list")}, dump, &list, &why))
        return why;
    // "215; 1259 16390 TABLE public Categories owner": the tables it makes.
    QStringList tables;
    static const QRegularExpression tableLine(
        QStringLiteral("^\\d+; \\d+ \\d+ TABLE (\\S+) (\\S+) "));
    for (const QString &line : QString::fromUtf8(list).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = tableLine.match(line);
        if (m.hasMatch())
            tables << m.captured(2);
    }
    QStringList missing;
    for (const QString &t : Schema::requiredTables()) {
        if (!tables.contains(t))
            missing << t;
    }
    if (!missing.isEmpty()) {
        return QStringLiteral("The archive's dump does not hold the program's tables (%1 "
                              "missing); it is not a backup of a data folder.")
            .arg(missing.join(QStringLiteral(", ")));
    }
    if (!tables.contains(Database::VersionTable))
        return QString();
    // The versions its tables were written at, from the dump's rows of the version table.
    QByteArray rows;
    if (!pgRestoreRead({QStringLiteral("--data-only"),
                        QStringLiteral("--table=") + Database::VersionTable,
                        QStringLiteral("--file=-")},
                       dump, &rows, &why))
        return why;
    QStringList columns;
    bool inCopy = false;
    for (const QString &line : QString::fromUtf8(rows).split(QLatin1Char('\n'))) {
        if (!inCopy) {
            static const QRegularExpression copy(
                QStringLiteral("^COPY \\S+ \\((.*)\\) FROM stdin;"));
            const QRegularExpressionMatch m = copy.match(line);
            if (m.hasMatch()) {
                for (QString c : m.captured(1).split(QLatin1Char(','))) {
                    c = c.trimmed();
                    columns << c.mid(1, c.size() - 2); // without the double quotes
                }
                inCopy = true;
            }
            continue;
        }
        if (line == QLatin1String("\\."))
            break;
        const QStringList v = line.split(QLatin1Char('\t'));
        const QString table = v.value(int(columns.indexOf(QStringLiteral("TableName"))));
        const int major = v.value(int(columns.indexOf(QStringLiteral("Major")))).toInt();
        const int minor = v.value(int(columns.indexOf(QStringLiteral("Minor")))).toInt();
        const TableVersion known = CurrentTableVersion(table);
        if (Schema::table(table) &&
            (major > known.major || (major == known.major && minor > known.minor))) {
            return QStringLiteral("The archive's table %1 has version %2.%3, newer than this "
                                  "program knows (%4); it was written by a newer version of the "
                                  "program.")
                .arg(table)
                .arg(major)
                .arg(minor)
                .arg(known.toString());
        }
    }
    return QString();
}

bool moveFile(const QString &from, const QString &to, int *code, QString *why)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(),
                            QFile::encodeName(to).toStdString(), ec);
    if (!ec)
        return true;
    *code = ec.value();
    *why = QStringLiteral("Cannot replace \"%1\": %2")
               .arg(QDir::toNativeSeparators(to), QString::fromStdString(ec.message()));
    return false;
}

Placement placeFiles(const QString &folder, const QString &from, const QStringList &files,
                     const QString &aside, const Mover &mover, const Finish &finish)
{
    const Mover move = mover ? mover : Mover(moveFile);
    const auto in = [](const QString &dir, const QString &name) {
        return QDir(dir).filePath(name);
    };
    Placement p;
    // The shared settings file changes under the lock every writer of it takes, so that a copy
    // saving its options at that moment cannot mix the two.
    FolderLock settingsLock(folder, FolderLock::SharedSettings);
    if (files.contains(TConfig::settingsFileName())) {
        bool held = false;
        try {
            held = settingsLock.acquire(TConfig::SharedLockTimeoutMs);
            if (!held)
                p.why = QStringLiteral("Another running copy of the program is saving the shared "
                                       "settings of this data folder.");
        } catch (const EngineError &e) {
            p.why = e.message();
        }
        if (!held) {
            p.failed = TConfig::settingsFileName();
            p.code = EngineCode::AccessDenied;
            return p;
        }
    }
    QStringList setAside; // old files moved out of the folder, by name
    for (const QString &name : files) {
        // The database's leftover log files go with the old database: a log left behind would
        // be read as part of the restored file.
        QStringList old{name};
        if (name == Database::FileName) {
            for (const QString &suffix :
                 {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
                old << Database::FileName + suffix;
        }
        bool ok = true;
        for (const QString &o : std::as_const(old)) {
            if (!QFileInfo::exists(in(folder, o)))
                continue;
            // A folder set aside would be deleted with the scratch folder.
            if (!folderInTheWay(folder, {o}).isEmpty()) {
                p.code = EISDIR;
                p.why = folderInTheWay(folder, {o});
                ok = false;
                break;
            }
            if (!move(in(folder, o), in(aside, o), &p.code, &p.why)) {
                ok = false;
                break;
            }
            setAside << o;
        }
        if (ok && !move(in(from, name), in(folder, name), &p.code, &p.why))
            ok = false;
        if (!ok) {
            p.failed = name;
            break;
        }
        p.placed << name;
    }
    bool ok = p.failed.isEmpty();
    if (ok && finish && !finish(&p.code, &p.why))
        ok = false; // the last step failed: the files go back too
    if (ok) {
        p.ok = true;
        return p;
    }
    // Everything back as it was: what moved in goes out again, what was set aside comes back.
    int code = 0;
    QString why;
    QStringList stuck;
    for (auto it = p.placed.crbegin(); it != p.placed.crend(); ++it) {
        if (!move(in(folder, *it), in(from, *it), &code, &why))
            stuck << *it;
    }
    for (const QString &o : std::as_const(setAside)) {
        if (!move(in(aside, o), in(folder, o), &code, &why))
            p.keptAside << o;
    }
    p.placed = stuck;
    return p;
}

} // namespace Restore
