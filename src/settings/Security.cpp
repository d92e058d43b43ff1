#include "settings/Security.h"

#include "common/Prompter.h"
#include "settings/Config.h"
#include "settings/SharedStore.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <optional>

QString securityFilePath(const QString &dataPath)
{
    return dataPath + QStringLiteral("rostavo.sec");
}

QByteArray freshSecurityRecord()
{
    QByteArray record(kSecurityRecordSize, '\0');
    record[0] = 4;
    record.replace(1, 4, "1.00");
    record[5] = 0;
    return record;
}

// ---- TSDB ---------------------------------------------------------------------------------------

TSDB::TSDB(Prompter &prompter) : m_prompter(prompter) {}

TSDB::~TSDB()
{
    Close();
}

bool TSDB::isOpen() const
{
    return m_file && m_file->isOpen();
}

void TSDB::Open(QByteArray &buffer, const QString &path, bool readOnly, int recordSize)
{
    Close();
    m_path = path;
    m_recordSize = recordSize;
    m_recordCount = 0;
    m_eof = true;
    if (buffer.size() != recordSize)
        buffer.resize(recordSize, '\0');

    m_file = std::make_unique<QFile>(path);
    bool ok;
    if (QFileInfo::exists(path)) {
        // Other processes may keep reading and writing while we read the flag; only a writer
        // wants the file to itself, which Windows grants through its share mode. Elsewhere the
        // file has one writer at a time in practice (the Options dialog).
        ok = m_file->open(readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite);
        if (ok && recordSize > 0) {
            m_recordCount = m_file->size() / recordSize;
            const QByteArray first = m_file->read(recordSize);
            if (first.size() == recordSize) {
                buffer = first;
                m_eof = false;
            }
        }
    } else {
        ok = m_file->open(QIODevice::ReadWrite | QIODevice::NewOnly);
    }
    if (!ok) {
        m_file.reset();
        m_prompter.information(QStringLiteral("An Error Occurred: could not access ") + path);
    }
}

void TSDB::WriteRecord(const QByteArray &buffer)
{
    const bool ok = isOpen() && m_file->seek(qMax<qint64>(0, m_file->pos() - m_recordSize)) &&
                    m_file->write(buffer.left(m_recordSize)) == m_recordSize && m_file->flush();
    if (!ok)
        m_prompter.information(QStringLiteral("An Error Occurred: could not write to file: ") +
                               m_path);
}

void TSDB::Close()
{
    if (m_file)
        m_file->close();
    m_file.reset();
}

// ---- TSecure ------------------------------------------------------------------------------------

namespace {

// Runs one flag-file operation; any failure not already reported by TSDB is shown with its own
// text. The TSDB closes the file on every path.
template <typename Body> void runSecurityOperation(Prompter &prompter, Body body)
{
    try {
        TSDB db(prompter);
        body(db);
    } catch (const std::exception &e) {
        prompter.information(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

namespace {

// A folder whose tables are on a server keeps its log-in switch there, with its other shared
// settings (SharedStore): every folder naming that server logs in alike.
bool switchOnServer(const QString &dataPath)
{
    return SharedStore::onServer(dataPath);
}

std::optional<bool> readServerSwitch(const QString &dataPath, Prompter &prompter)
{
    try {
        const auto texts = SharedStore::load(dataPath);
        const std::optional<QString> v =
            texts->text(QString::fromLatin1(SharedStore::SecuritySection),
                        QString::fromLatin1(SharedStore::SecurityKey));
        return v && v->trimmed() == QLatin1String("1");
    } catch (const SettingsError &e) {
        prompter.information(e.message());
        return std::nullopt;
    }
}

void writeServerSwitch(const QString &dataPath, bool enabled, Prompter &prompter)
{
    try {
        const auto texts = SharedStore::load(dataPath);
        texts->setText(QString::fromLatin1(SharedStore::SecuritySection),
                       QString::fromLatin1(SharedStore::SecurityKey),
                       enabled ? QStringLiteral("1") : QStringLiteral("0"));
        QString why;
        if (!texts->save(&why))
            prompter.information(why);
    } catch (const SettingsError &e) {
        prompter.information(e.message());
    }
}

} // namespace

void TSecure::CreateSecurityFile(const QString &dataPath, Prompter &prompter)
{
    if (switchOnServer(dataPath)) {
        writeServerSwitch(dataPath, false, prompter);
        return;
    }
    runSecurityOperation(prompter, [&](TSDB &db) {
        QByteArray record = freshSecurityRecord();
        QByteArray buffer = record;
        db.Open(buffer, securityFilePath(dataPath), false, kSecurityRecordSize);
        if (!db.isOpen())
            return;
        db.WriteRecord(record);
        db.Close();
    });
}

void TSecure::EnsureSecurityFile(const QString &dataPath, Prompter &prompter)
{
    // On a server a switch that was never set is off.
    if (switchOnServer(dataPath))
        return;
    if (!QFileInfo::exists(securityFilePath(dataPath))) {
        CreateSecurityFile(dataPath, prompter);
        return;
    }
    // Opening it read-write tells at start-up whether the file can be reached at all.
    runSecurityOperation(prompter, [&](TSDB &db) {
        QByteArray buffer = freshSecurityRecord();
        db.Open(buffer, securityFilePath(dataPath), false, kSecurityRecordSize);
        db.Close();
    });
}

void TSecure::LoadSecurity(const QString &dataPath, Prompter &prompter)
{
    if (switchOnServer(dataPath)) {
        if (const std::optional<bool> enabled = readServerSwitch(dataPath, prompter))
            Enabled = *enabled;
        return;
    }
    runSecurityOperation(prompter, [&](TSDB &db) {
        // A file too short to hold a record reads as the fresh record: log-in disabled.
        QByteArray buffer = freshSecurityRecord();
        db.Open(buffer, securityFilePath(dataPath), true, kSecurityRecordSize);
        if (!db.isOpen())
            return;
        Enabled = buffer.at(5) != 0;
        db.Close();
    });
}

void TSecure::SaveSecurity(const QString &dataPath, Prompter &prompter)
{
    if (switchOnServer(dataPath)) {
        writeServerSwitch(dataPath, Enabled, prompter);
        return;
    }
    runSecurityOperation(prompter, [&](TSDB &db) {
        QByteArray buffer = freshSecurityRecord();
        db.Open(buffer, securityFilePath(dataPath), false, kSecurityRecordSize);
        if (!db.isOpen())
            return;
        buffer[5] = Enabled ? 1 : 0;
        db.WriteRecord(buffer);
        db.Close();
    });
}
