#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <functional>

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
        enum class Behaviour { Answer, Hang, DropAfterHeaders, CloseAtOnce };
        int status = 200;
        QByteArray contentType = "application/json; charset=UTF-8";
        QByteArray body;
        Behaviour behaviour = Behaviour::Answer;
        int delayMs = 0;                              // answer after this long
        QList<QPair<QByteArray, QByteArray>> headers; // further header lines, e.g. a redirect's Location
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

protected:
    // TLS servers override to hand out encrypted sockets.
    explicit LoopbackHttpServer(QTcpServer* server, QObject* parent);
    void serve(QTcpSocket* socket);

private:
    void handleData(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);

    QTcpServer* m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};
