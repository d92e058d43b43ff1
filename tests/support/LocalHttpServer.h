#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests: it answers GET requests for the paths it was
// given, in the same event loop as the code under test, one request per connection. Answers can
// come slowly, in pieces, without a length, or not at all.
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Response
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool sendLength =
            true;           // "Content-Length"; without it the end of the connection ends the body
        int pieceSize = 0;  // > 0: the body goes out in pieces of this size...
        int pieceDelay = 0; // ...this many milliseconds apart
        bool stall = false; // answers nothing at all
    };
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    bool isListening() const { return m_server.isListening(); }
    // "http://127.0.0.1:<port>" + path
    QString url(const QString &path) const;
    void route(const QByteArray &path, const Response &response);
    const QList<Request> &requests() const { return m_requests; }

private:
    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);

    QTcpServer m_server;
    QHash<QByteArray, Response> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<Request> m_requests;
};
