#pragma once
#include "support/LoopbackHttpServer.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>

class QSslServer;

// The loopback HTTP server over TLS, with a self-signed certificate for 127.0.0.1 made for each server by the
// openssl command. Clients trust it by adding certificate() to their certificate authorities.
class TlsLoopbackHttpServer : public LoopbackHttpServer {
public:
    explicit TlsLoopbackHttpServer(QObject* parent = nullptr);

    // Makes the key and certificate in `folder`; false (with the reason in `error`) when openssl fails.
    bool makeCertificate(const QString& folder, QString* error = nullptr);
    const QSslCertificate& certificate() const { return m_certificate; }
    QUrl httpsUrl() const; // https://127.0.0.1:<port>

private:
    TlsLoopbackHttpServer(QSslServer* server, QObject* parent);

    QSslServer* m_sslServer;
    QSslCertificate m_certificate;
    QSslKey m_key;
};
