/*
 * Runs a small HTTP/1.1 server on the loopback address whose answers come from the test's handler.
 * serve ties each accepted socket's data to handleData. handleData gathers bytes in a per-socket
 * buffer until the headers and body are in, records the request, then passes the handler's
 * Response to answer, either at once or after a delay. answer hangs, aborts, or writes the headers
 * and then the body whole, dripped or flooded.
 */
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTimer>

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : LoopbackHttpServer(new QTcpServer(), parent) {}

LoopbackHttpServer::LoopbackHttpServer(QTcpServer* server, QObject* parent) : QObject(parent), m_server(server)
{
    // The server becomes a child, so it is deleted with this object, including one handed in by a
    // subclass.
    m_server->setParent(this);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::listen() { return m_server->listen(QHostAddress::LocalHost, 0); }

quint16 LoopbackHttpServer::port() const { return m_server->serverPort(); }

QUrl LoopbackHttpServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

void LoopbackHttpServer::serve(QTcpSocket* socket)
{
    // Sockets are children of this object. A disconnected one leaves m_buffers and is deleted
    // later, which keeps openConnections in step.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handleData(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
    // Bytes already buffered raise no further readyRead, so they are read now.
    if (socket->bytesAvailable() > 0)
        handleData(socket);
}

void LoopbackHttpServer::handleData(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A request counts only once the blank line after the headers is in; until then the bytes stay
    // in the buffer.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines with no name before the colon are skipped. Names are lower-cased so that
        // content-length matches however the client spells it.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // Example: headers ending at 40 with Content-Length 10 need 54 bytes, which is 40 plus the
    // 4-byte blank line plus 10.
    if (buffer.size() < headerEnd + 4 + length)
        return; // wait for the rest of the body
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    m_requests.append(request);
    // Without a handler the answer is a default Response: status 200, the JSON content type and an
    // empty body.
    const Response response = m_handler ? m_handler(request) : Response{};
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, socket, [this, socket, response] { answer(socket, response); });
    else
        answer(socket, response);
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Response& response)
{
    using B = Response::Behaviour;
    if (response.behaviour == B::Hang)
        return;
    if (response.behaviour == B::CloseAtOnce) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    // Example: a 10-byte body with floodBytes 90 announces 100. A contentLength of -1 writes no
    // Content-Length line, so the closed connection marks the end of the body.
    const qint64 length = response.contentLength.value_or(response.body.size() + response.floodBytes);
    if (response.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (response.behaviour == B::DropAfterHeaders) {
        // Half the body follows headers that announce all of it, then the socket is aborted, so
        // the client sees a body cut short.
        socket->write(head + response.body.left(response.body.size() / 2));
        socket->flush();
        socket->abort();
        return;
    }
    if (response.behaviour == B::Drip) {
        socket->write(head);
        drip(socket, response.body, response.dripIntervalMs);
        return;
    }
    socket->write(head);
    writeBody(socket, response.body, response.chunked);
    // flood also ends a plain answer: with nothing left, it writes the last chunk when the answer
    // is chunked and then disconnects.
    flood(socket, response, response.floodBytes);
}

void LoopbackHttpServer::writeBody(QTcpSocket* socket, const QByteArray& bytes, bool chunked)
{
    m_bodyBytesWritten += bytes.size();
    if (!chunked) {
        socket->write(bytes);
        return;
    }
    for (qsizetype at = 0; at < bytes.size(); at += 64 * 1024) {
        const QByteArray chunk = bytes.mid(at, 64 * 1024);
        socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    }
}

void LoopbackHttpServer::flood(QTcpSocket* socket, const Response& response, qint64 left)
{
    // Keeps a little queued ahead of the client and waits for it to take that: the peer never holds the whole.
    if (response.flood.isEmpty())
        left = 0;
    // With an empty filler, left was set to zero above, since empty pieces would never bring it
    // down. At most 256 KiB is kept queued.
    while (left > 0 && socket->bytesToWrite() < 256 * 1024) {
        const QByteArray piece = response.flood.left(std::min<qint64>(left, response.flood.size()));
        writeBody(socket, piece, response.chunked);
        left -= piece.size();
    }
    // Re-enters once the client has taken some bytes. If the socket is no longer connected, it
    // stops writing.
    if (left > 0 && socket->state() == QAbstractSocket::ConnectedState) {
        connect(
            socket, &QTcpSocket::bytesWritten, socket,
            [this, socket, response, left] { flood(socket, response, left); }, Qt::SingleShotConnection);
        return;
    }
    if (left <= 0) {
        if (response.chunked)
            socket->write("0\r\n\r\n");
        socket->disconnectFromHost();
    }
}

void LoopbackHttpServer::drip(QTcpSocket* socket, QByteArray rest, int intervalMs)
{
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    // Each step writes one byte and schedules the rest, copied into the lambda, on a timer tied to
    // the socket.
    socket->write(rest.left(1));
    QTimer::singleShot(intervalMs, socket,
                       [this, socket, rest = rest.mid(1), intervalMs] { drip(socket, rest, intervalMs); });
}

bool LoopbackHttpServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return m_requests.size() >= count;
}
