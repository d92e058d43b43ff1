#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QSaveFile;

// One file fetched over HTTP or HTTPS into a local file, with the events a progress display
// needs. Only http and https addresses are fetched, through no proxy; cookies are kept for the
// fetch, a server asking for a log-in gets none. Redirects are followed unless they lead from
// https to http.
//
// The target file is replaced only once the whole body of an answer "200" has arrived: after any
// failure an earlier file of that name is left as it was and no partly written one appears, so
// nothing later opens half a file.
class HttpDownload : public QObject
{
    Q_OBJECT

public:
    // Without a byte arriving for this long, the fetch gives up.
    static constexpr int DefaultTransferTimeout = 30000;
    // No more than this many bytes are taken from a server unless a fetch is given its own limit:
    // an address that answers with something endless must not fill the disk.
    static constexpr qint64 DefaultMaximumSize = 256 * 1024 * 1024;

    explicit HttpDownload(QObject *parent = nullptr);
    ~HttpDownload() override;

    void setTransferTimeout(int msecs) { m_timeout = msecs; }
    // A body larger than this ends the fetch as failed, before the file is replaced; a server
    // that announces more is not read at all.
    void setMaximumSize(qint64 bytes) { m_maximumSize = bytes; }
    qint64 maximumSize() const { return m_maximumSize; }

    // Starts the fetch; finished() tells how it ended (at once when it cannot even start).
    void start(const QString &address, const QString &filePath);
    // Starts the fetch and runs the events until it has ended. True on success.
    bool exec(const QString &address, const QString &filePath);
    // Ends a running fetch as failed, with the message "Download cancelled.".
    void cancel();

    bool isRunning() const { return m_running; }
    bool succeeded() const { return m_ok; }
    bool wasCancelled() const { return m_cancelled; }
    // The failure in its own words: the server's status and reason ("404 Not Found"), the
    // network's error text (after a redirect, with where it led), or what went wrong with the
    // file.
    QString errorString() const { return m_error; }

Q_SIGNALS:
    void statusChanged(const QString &text);
    // The body of a "200" answer begins; its size, or 0 when the server did not say.
    void transferStarted(qint64 expectedSize);
    void progressed(qint64 bytes);
    void transferEnded();
    void finished(bool ok);

private:
    void onMetaData();
    void onReadyRead();
    void onProgress(qint64 received, qint64 total);
    void onFinished();
    void fail(const QString &message);
    QString tooLargeText() const;
    void end(bool ok);
    int status() const;

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QString m_path;
    QString m_error;
    int m_timeout = DefaultTransferTimeout;
    qint64 m_maximumSize = DefaultMaximumSize;
    qint64 m_received = 0;  // bytes of the body taken so far
    qint64 m_progress = -1; // the last count told
    bool m_running = false;
    bool m_ok = false;
    bool m_started = false;   // transferStarted() was sent
    bool m_connected = false; // the server has answered
    bool m_cancelled = false;
};

// The texts a download's status line shows.
namespace DownloadTexts {
QString Transfering(qint64 size);               // "Transfering: " + size
QString Progress(qint64 bytes, qint64 maximum); // "n bytes." or "n bytes of m bytes."
QString Done();                                 // "Done"
} // namespace DownloadTexts
