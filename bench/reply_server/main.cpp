// The translation service of the translator benchmark, in a process of its own: it answers every POST with a
// translation about as long as the text it was sent, the reply made once per length. It prints its port on one
// line and serves until its standard input closes, so it never outlives the benchmark.
#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
QByteArray replyFor(qsizetype requestBytes)
{
    static const QString piece = QStringLiteral("El r&aacute;pido zorro marr&oacute;n salta sobre el perro "
                                                "perezoso &amp; luego dice: &quot;Hola, mundo?&quot; 1, 2, 3. ");
    // A percent-encoded request is about twice its text: the translation gets that text's length.
    const qsizetype length = requestBytes / 2;
    QString text;
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    const QJsonObject translation{{QStringLiteral("translatedText"), text}};
    return QJsonDocument(QJsonObject{{QStringLiteral("data"),
                                      QJsonObject{{QStringLiteral("translations"), QJsonArray{translation}}}}})
        .toJson(QJsonDocument::Compact);
}

// Reads one request on `socket` (headers, then Content-Length bytes) and answers it, closing the connection as the
// tests' loopback server does.
void serve(QTcpSocket* socket, QHash<qsizetype, QByteArray>& replies)
{
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, &replies] {
        *buffer += socket->readAll();
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = buffer->first(headerEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length =
            at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (buffer->size() < headerEnd + 4 + length)
            return;
        auto found = replies.find(length);
        if (found == replies.end())
            found = replies.insert(length, replyFor(length));
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: "
                      + QByteArray::number(found->size()) + "\r\nConnection: close\r\n\r\n" + *found);
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QHash<qsizetype, QByteArray> replies;
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&server, &replies] {
        while (QTcpSocket* socket = server.nextPendingConnection())
            serve(socket, replies);
    });
    std::printf("%u\n", static_cast<unsigned>(server.serverPort()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        if (read(STDIN_FILENO, &byte, 1) <= 0)
            app.quit();
    });
    return QCoreApplication::exec();
}
