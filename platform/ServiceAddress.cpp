/*
 * Decides where an outgoing request may go and builds its address. https goes to any host, plain
 * http only to a loopback host, and an address with a user part or no host is refused.
 */
#include "platform/ServiceAddress.h"

#include <QHostAddress>

namespace ServiceAddress {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    // QHostAddress parses only literal addresses, so a host name other than localhost gives a null
    // address and counts as not loopback.
    return !address.isNull() && address.isLoopback();
}

bool isAcceptable(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

QUrl joined(const QUrl& base, const QString& path)
{
    QString head = base.path();
    while (head.endsWith(QLatin1Char('/')))
        head.chop(1);
    QString tail = path;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    QUrl url = base;
    url.setPath(head + QLatin1Char('/') + tail);
    return url;
}

QString refusal(const QString& settingKey)
{
    return QStringLiteral("The setting %1 is not an https address (plain http is allowed only to this computer), "
                          "so nothing was sent.")
        .arg(settingKey);
}

}
