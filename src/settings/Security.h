#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class Prompter;
class QFile;

// The security flag file "rostavo.sec" in the data folder: fixed 6-byte records, of which only
// the first is used.
//
//   offset 0  1 byte   length of the version text, always 4
//   offset 1  4 bytes  version text "1.00"
//   offset 5  1 byte   0 = log-in disabled, 1 = log-in enabled
constexpr int kSecurityRecordSize = 6;
QString securityFilePath(const QString &dataPath); // dataPath ends with a separator
QByteArray freshSecurityRecord();                  // version "1.00", flag 0

// A file of fixed-size records, opened for one operation at a time. Failures are reported to the
// user through the prompter and leave the buffer as it was.
class TSDB
{
public:
    explicit TSDB(Prompter &prompter);
    ~TSDB();
    TSDB(const TSDB &) = delete;
    TSDB &operator=(const TSDB &) = delete;

    // Opens the file (creating it empty when missing) and reads its first record into `buffer`,
    // which is resized to `recordSize`. Read-only opens leave the file to other processes;
    // read-write opens are meant to be exclusive.
    void Open(QByteArray &buffer, const QString &path, bool readOnly, int recordSize);
    // Overwrites the record the last read returned; on a file too short to hold one, the start.
    void WriteRecord(const QByteArray &buffer);
    void Close();

    QString path() const { return m_path; }
    int recordSize() const { return m_recordSize; }
    qint64 recordCount() const { return m_recordCount; }
    // True unless Open read a whole record.
    bool eof() const { return m_eof; }
    bool isOpen() const;

private:
    Prompter &m_prompter;
    QString m_path;
    std::unique_ptr<QFile> m_file;
    int m_recordSize = 0;
    qint64 m_recordCount = 0;
    bool m_eof = true;
};

// The log-in security flag. The settings object owns the one instance; each operation opens the
// flag file in `dataPath` through its own TSDB, and shows any failure through the prompter, after
// which the program goes on with the flag as it was. A folder whose tables are on a server keeps
// the flag there instead, with its other shared settings (SharedStore, section "Security", key
// "Enabled"), so every folder naming that server logs in alike; no file is made or read then, and
// a flag never set is off.
class TSecure
{
public:
    bool Enabled = false;

    void CreateSecurityFile(const QString &dataPath, Prompter &prompter);
    void EnsureSecurityFile(const QString &dataPath, Prompter &prompter);
    void LoadSecurity(const QString &dataPath, Prompter &prompter);
    void SaveSecurity(const QString &dataPath, Prompter &prompter);
};
