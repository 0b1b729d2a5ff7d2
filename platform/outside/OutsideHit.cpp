#include "platform/outside/OutsideHit.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace OutsideHit {
bool send(const QString& hostSettingKey, const QString& path, const QUrlQuery& fields)
{
    const QString base = UserDefaults::standard().stringForKey(hostSettingKey).trimmed();
    if (base.isEmpty()) {
        qCInfo(lcPlatform) << "report" << path << "kept local: no" << hostSettingKey << "configured";
        return false;
    }
    QUrl url(base.contains(QStringLiteral("://")) ? base : QStringLiteral("https://") + base);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        qCWarning(lcPlatform) << hostSettingKey << "is not an http(s) address; report dropped";
        return false;
    }
    url.setPath(url.path().section(QLatin1Char('/'), 0, -1, QString::SectionSkipEmpty).prepend(QLatin1Char('/'))
                + path);
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(10000);
    QNetworkReply* reply = manager->post(request, fields.toString(QUrl::FullyEncoded).toUtf8());
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return true;
}
}
