/*
 * Answers the HTTP requests of code under test from a table of prepared responses. onConnection
 * wires up a socket, onReadyRead gathers its bytes until the header block is complete and records
 * the request, and answer sends the response or a 404. It runs on signals, so the thread's event
 * loop must keep turning while a client waits.
 */
#include "support/LocalHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

LocalHttpServer::LocalHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
    // Port 0 lets the system pick a free port, so tests can run side by side; url() reads the
    // number back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::~LocalHttpServer()
{
    m_server.close();
}

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void LocalHttpServer::route(const QByteArray &path, const Response &response)
{
    m_routes.insert(path, response);
}

void LocalHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The pointer serves as a key here and must not be dereferenced: when destroyed arrives,
        // the socket part of the object is already gone.
        connect(socket, &QObject::destroyed, this, [this, socket]() { m_pending.remove(socket); });
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket *socket)
{
    // Headers may arrive in several parts. The first access creates an empty buffer, and later
    // parts are added to it.
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    m_requests << request;
    answer(socket, request);
}

void LocalHttpServer::answer(QTcpSocket *socket, const Request &request)
{
    Response response;
    if (m_routes.contains(request.path)) {
        response = m_routes.value(request.path);
    } else {
        response.status = 404;
        response.reason = "Not Found";
        response.body = "<html><body>Not here.</body></html>";
    }
    // The socket stays open and silent, so the client has to time out; the request is already
    // recorded.
    if (response.stall)
        return;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason +
                      "\r\nConnection: close\r\nContent-Type: text/plain\r\n";
    for (const auto &h : std::as_const(response.headers))
        head += h.first + ": " + h.second + "\r\n";
    if (response.sendLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    socket->write(head + "\r\n");

    if (response.pieceSize <= 0) {
        socket->write(response.body);
        socket->disconnectFromHost();
        return;
    }
    // The body in pieces, each after a pause, the connection closed after the last.
    QList<QByteArray> pieces;
    // A body of 10 bytes with a pieceSize of 4 goes out as 4, 4 and 2.
    for (qsizetype at = 0; at < response.body.size(); at += response.pieceSize)
        pieces << response.body.mid(at, response.pieceSize);
    // Owned by the socket, so the timer ends with it and cannot write to a deleted one.
    auto *timer = new QTimer(socket);
    timer->setInterval(response.pieceDelay);
    socket->flush();
    connect(timer, &QTimer::timeout, socket, [socket, timer, pieces, next = 0]() mutable {
        if (next < pieces.size()) {
            socket->write(pieces.at(next++));
            socket->flush();
            return;
        }
        timer->stop();
        socket->disconnectFromHost();
    });
    timer->start();
}
