#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <optional>

// A real HTTP/1.1 server on 127.0.0.1 for tests: records every request and answers through a handler.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;                      // with the query, as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Response {
        // Drip: the headers, then the body one byte every dripIntervalMs.
        enum class Behaviour { Answer, Hang, DropAfterHeaders, CloseAtOnce, Drip };
        int status = 200;
        QByteArray contentType = "application/json; charset=UTF-8";
        QByteArray body;
        Behaviour behaviour = Behaviour::Answer;
        int delayMs = 0;                              // answer after this long
        QList<QPair<QByteArray, QByteArray>> headers; // further header lines, e.g. a redirect's Location
        std::optional<qint64> contentLength; // the length announced instead of the body's; -1: none, close-delimited
        int dripIntervalMs = 100;
        bool chunked = false; // Transfer-Encoding: chunked, in chunks of up to 64 KiB; no Content-Length
        // A body too large to hold: after `body`, `flood` repeated until `floodBytes` more bytes are out, written
        // only as fast as the client takes them.
        QByteArray flood;
        qint64 floodBytes = 0;
    };
    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    bool listen(); // on 127.0.0.1, any free port
    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:<port>
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<Request>& requests() const { return m_requests; }
    // Waits, running the event loop, until `count` requests have arrived or the time is up.
    bool waitForRequests(int count, int timeoutMs = 20000);
    // Body bytes handed to the network so far, over every answer (the chunk framing not counted).
    qint64 bodyBytesWritten() const { return m_bodyBytesWritten; }
    // Connections still open.
    qsizetype openConnections() const { return m_buffers.size(); }

protected:
    // TLS servers override to hand out encrypted sockets.
    explicit LoopbackHttpServer(QTcpServer* server, QObject* parent);
    void serve(QTcpSocket* socket);

private:
    void handleData(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);
    void drip(QTcpSocket* socket, QByteArray rest, int intervalMs);
    void writeBody(QTcpSocket* socket, const QByteArray& bytes, bool chunked);
    void flood(QTcpSocket* socket, const Response& response, qint64 left);

    QTcpServer* m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    qint64 m_bodyBytesWritten = 0;
};
