#include "platform/outside/OutsideHit.h"

#include "platform/Log.h"
#include "platform/ReplyLimits.h"
#include "platform/ServiceAddress.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace OutsideHit {
bool send(const QString& hostSettingKey, const QString& path, const QUrlQuery& fields)
{
    // The value is trimmed, so a setting of only spaces counts as unset.
    const QString base = UserDefaults::standard().stringForKey(hostSettingKey).trimmed();
    if (base.isEmpty()) {
        qCInfo(lcPlatform) << "report" << path << "kept local: no" << hostSettingKey << "configured";
        return false;
    }
    // The services' rules: https anywhere, plain http to this machine only.
    const QUrl url(base.contains(QStringLiteral("://")) ? base : QStringLiteral("https://") + base);
    if (!ServiceAddress::isAcceptable(url)) {
        qCWarning(lcPlatform) << hostSettingKey << "is not an https address (or http on this machine); report dropped";
        return false;
    }
    // Made once on first use and parented to the application object, which then owns it.
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request(ServiceAddress::joined(url, path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(10000);
    ReplyLimits::askForIdentityEncoding(request);
    // The report goes to the host the user named and nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager->post(request, fields.toString(QUrl::FullyEncoded).toUtf8());
    // Nothing reads the answer: it is kept small and short-lived.
    new ReplyLimits(reply, 64 * 1024, 30000);
    // Each reply frees itself when done; nothing else holds it.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return true;
}
}
