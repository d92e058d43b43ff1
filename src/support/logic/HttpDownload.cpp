#include "support/logic/HttpDownload.h"

#include <QAuthenticator>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

HttpDownload::HttpDownload(QObject *parent) : QObject(parent)
{
    m_network.setProxy(QNetworkProxy::NoProxy);
    m_network.setCookieJar(new QNetworkCookieJar(&m_network));
    // A server that asks for a log-in is given none; the fetch then fails with its answer.
    connect(&m_network, &QNetworkAccessManager::authenticationRequired, this,
            [](QNetworkReply *, QAuthenticator *) {});
}

HttpDownload::~HttpDownload()
{
    // abort() can emit the reply's closing signals at once, so the connections go first; otherwise
    // onFinished() would run on an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpDownload::start(const QString &address, const QString &filePath)
{
    m_running = true;
    m_ok = m_started = m_connected = m_cancelled = false;
    m_progress = -1;
    m_received = 0;
    m_error.clear();
    m_path = filePath;

    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        fail(QStringLiteral("Cannot download \"%1\": only http and https addresses can be "
                            "fetched.")
                 .arg(address));
        return;
    }

    m_file = std::make_unique<QSaveFile>(filePath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("Cannot write \"%1\": %2")
                 .arg(QDir::toNativeSeparators(filePath), m_file->errorString()));
        return;
    }

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setTransferTimeout(m_timeout);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    Q_EMIT statusChanged(QStringLiteral("Connecting to %1.").arg(url.host()));
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpDownload::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpDownload::onProgress);
    connect(m_reply, &QNetworkReply::finished, this, &HttpDownload::onFinished);
}

bool HttpDownload::exec(const QString &address, const QString &filePath)
{
    QEventLoop loop;
    connect(this, &HttpDownload::finished, &loop, &QEventLoop::quit);
    start(address, filePath);
    // start() may already have failed and emitted finished(). quit() on a loop that is not yet
    // running has no effect, so entering it then would wait forever.
    if (m_running)
        loop.exec();
    return m_ok;
}

void HttpDownload::cancel()
{
    if (!m_running || !m_reply)
        return;
    // Set before abort(), which can run onFinished() before it returns; there the flag tells a
    // user's cancel from a timeout.
    m_cancelled = true;
    m_reply->abort(); // finishes the reply, which ends the fetch
}

int HttpDownload::status() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

void HttpDownload::onMetaData()
{
    const int code = status();
    if (code == 0 || (code >= 300 && code < 400))
        return; // a redirect is followed; its answer is not the file
    if (!m_connected) {
        m_connected = true;
        Q_EMIT statusChanged(QStringLiteral("Connected."));
    }
    if (code == 200 && !m_started) {
        m_started = true;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maximumSize) {
            m_error = tooLargeText();
            m_reply->abort();
            return;
        }
        Q_EMIT transferStarted(length.isValid() ? qMax<qint64>(0, length.toLongLong()) : 0);
    }
}

void HttpDownload::onReadyRead()
{
    if (!m_reply || !m_running || !m_reply->isOpen())
        return; // an aborted reply has nothing more to give
    const QByteArray bytes = m_reply->readAll();
    // Only the body of the file itself goes into it; an error page does not.
    if (status() != 200 || !m_file || !m_error.isEmpty())
        return;
    m_received += bytes.size();
    if (m_received > m_maximumSize) {
        m_error = tooLargeText();
        m_reply->abort();
        return;
    }
    if (m_file->write(bytes) != bytes.size()) {
        const QString message = QStringLiteral("Cannot write \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(m_path), m_file->errorString());
        m_error = message;
        m_reply->abort();
    }
}

void HttpDownload::onProgress(qint64 received, qint64)
{
    // The network may tell the same count twice; the display moves only forward.
    if (m_started && status() == 200 && received > m_progress) {
        m_progress = received;
        Q_EMIT progressed(received);
    }
}

void HttpDownload::onFinished()
{
    if (!m_reply)
        return;
    onReadyRead(); // whatever is still buffered
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();

    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    // The status line ends on "Done".
    Q_EMIT statusChanged(QStringLiteral("Disconnected."));
    Q_EMIT transferEnded();

    if (!m_error.isEmpty()) {
        fail(m_error); // the file could not be written, or the answer was too large
    } else if (m_cancelled) {
        fail(QStringLiteral("Download cancelled."));
    } else if (code >= 300 && code < 400 && reply->error() != QNetworkReply::NoError) {
        // A redirect that led nowhere: where it led and why, not the bare "302 Found".
        // A redirect refused names its target in its own answer; one followed is the reply's
        // address now.
        QString to = QString::fromUtf8(reply->rawHeader("Location")).trimmed();
        if (to.isEmpty())
            to = reply->url().toDisplayString();
        QString why = reply->errorString();
        if (reply->error() == QNetworkReply::ProtocolUnknownError)
            why = QStringLiteral("only http and https addresses can be fetched.");
        else if (reply->error() == QNetworkReply::InsecureRedirectError)
            why = QStringLiteral("a download begun over https does not go on over http.");
        fail(QStringLiteral("The server sent the download on to \"%1\": %2").arg(to, why));
    } else if (code != 0 && code != 200) {
        fail(reason.isEmpty() ? QString::number(code)
                              : QString::number(code) + QLatin1Char(' ') + reason);
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Only the transfer timeout cancels a reply this object did not cancel itself.
        fail(QStringLiteral("The server did not answer within %1 seconds.")
                 .arg(QLocale().toString(m_timeout / 1000.0, 'g', QLocale::FloatingPointShortest)));
    } else if (reply->error() != QNetworkReply::NoError) {
        fail(reply->errorString());
    } else if (code != 200) {
        fail(QStringLiteral("The server gave no answer."));
    } else if (!m_file->commit()) {
        fail(QStringLiteral("Cannot write \"%1\": %2")
                 .arg(QDir::toNativeSeparators(m_path), m_file->errorString()));
    } else {
        m_file.reset();
        end(true);
    }
}

QString HttpDownload::tooLargeText() const
{
    return QStringLiteral("The answer is larger than %1 bytes, more than this download takes; "
                          "nothing was saved.")
        .arg(m_maximumSize);
}

void HttpDownload::fail(const QString &message)
{
    // onFinished() can pass m_error itself as the message, so it must not be cleared before this
    // assignment.
    m_error = message;
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    end(false);
}

void HttpDownload::end(bool ok)
{
    // The state is settled before the signal, so that a slot of finished() can read the result or
    // start the next fetch.
    m_ok = ok;
    m_running = false;
    Q_EMIT finished(ok);
}

namespace DownloadTexts {

QString Transfering(qint64 size)
{
    return QStringLiteral("Transfering: ") + QString::number(size);
}

QString Progress(qint64 bytes, qint64 maximum)
{
    // A maximum of 0 means an unknown size: 500 of 0 gives "500 bytes.", 500 of 2000 gives "500
    // bytes of 2000 bytes."
    if (maximum <= 0)
        return QString::number(bytes) + QStringLiteral(" bytes.");
    return QString::number(bytes) + QStringLiteral(" bytes of ") + QString::number(maximum) +
           QStringLiteral(" bytes.");
}

QString Done()
{
    return QStringLiteral("Done");
}

} // namespace DownloadTexts
