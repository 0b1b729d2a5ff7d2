/*
 * Serves the loopback HTTP server over TLS. makeCertificate runs the openssl command to write a
 * key and a self-signed certificate, loads both, and installs them on the QSslServer that the base
 * class listens with.
 */
#include "support/TlsLoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>

// The same new QSslServer goes to the base class and to m_sslServer, so makeCertificate configures
// the very server that accepts connections.
TlsLoopbackHttpServer::TlsLoopbackHttpServer(QObject* parent) : TlsLoopbackHttpServer(new QSslServer(), parent) {}

TlsLoopbackHttpServer::TlsLoopbackHttpServer(QSslServer* server, QObject* parent)
    : LoopbackHttpServer(server, parent),
      m_sslServer(server)
{}

bool TlsLoopbackHttpServer::makeCertificate(const QString& folder, QString* error)
{
    const QString keyPath = QDir(folder).filePath(QStringLiteral("loopback-key.pem"));
    const QString certPath = QDir(folder).filePath(QStringLiteral("loopback-cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-keyout"), keyPath,
                   QStringLiteral("-out"), certPath});
    // Fails on a 30-second timeout, a crash, or a nonzero exit. The reason joins openssl's stderr
    // with the QProcess error, which also covers an openssl that never started.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAllStandardError())
                     + openssl.errorString();
        return false;
    }
    QFile keyFile(keyPath);
    QFile certFile(certPath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read the key or certificate openssl wrote");
        return false;
    }
    // Read as PEM, and as an EC key to match the -newkey ec above.
    m_key = QSslKey(keyFile.readAll(), QSsl::Ec);
    m_certificate = QSslCertificate(certFile.readAll());
    if (m_key.isNull() || m_certificate.isNull()) {
        if (error)
            *error = QStringLiteral("the key or certificate openssl wrote does not load");
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(m_certificate);
    configuration.setPrivateKey(m_key);
    // The server asks clients for no certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_sslServer->setSslConfiguration(configuration);
    return true;
}

QUrl TlsLoopbackHttpServer::httpsUrl() const { return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port())); }
