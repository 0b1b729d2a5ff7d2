/*
 * Builds share and store links and hands them to the desktop. Each builder escapes its parts with
 * percentEscaped() and parses the finished text strictly through linkFrom(). Hosts come from user
 * settings, with public defaults where a default exists. openUrl() first asks xdg-mime, through
 * desktopHandlesScheme(), whether a default program is set for the scheme, and only then calls
 * QDesktopServices.
 */
#include "platform/Sharing.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace Sharing {
namespace {
const QString kStoreHost = QStringLiteral("StoreHost");
const QString kStoreAppPagePath = QStringLiteral("StoreAppPagePath");
const QString kStoreGiftHost = QStringLiteral("StoreGiftHost");
const QString kIdPlaceholder = QStringLiteral("{id}");
// The public store's host and the path under which it serves an app's page: the defaults go together.
const QString kPublicStoreHost = QStringLiteral("flathub.org");
const QString kPublicStoreAppPagePath = QStringLiteral("/apps/{id}");

// A setting's value, or the public default when it is unset.
QString settingOr(const QString& key, const QString& publicDefault)
{
    // The value is trimmed, so a blank or whitespace-only setting falls back to the default.
    const QString host = UserDefaults::standard().stringForKey(key).trimmed();
    return host.isEmpty() ? publicDefault : host;
}

// Builds a link from already escaped parts, so QUrl keeps the escapes exactly as made here.
QUrl linkFrom(const QString& encoded) { return QUrl(encoded, QUrl::StrictMode); }
}

std::optional<bool> desktopHandlesScheme(const QString& scheme)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return std::nullopt;
    QProcess query;
    // xdg-mime reports default programs for the type x-scheme-handler/<scheme>; the scheme is
    // lower-cased, so "MAILTO" asks about mailto.
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + scheme.toLower()});
    // The query gets three seconds. A hung query is killed and given one more second to end, and
    // it counts as unknown rather than as no handler.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return std::nullopt;
    }
    if (query.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    // xdg-mime prints the default program's desktop file, or nothing when none is set.
    return !QString::fromUtf8(query.readAllStandardOutput()).trimmed().isEmpty();
}

bool canOpenUrl(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    // Without xdg-mime the desktop cannot be asked; opening the link then tells.
    return desktopHandlesScheme(url.scheme()).value_or(true);
}

HandOff openUrl(const QUrl& url)
{
    if (!canOpenUrl(url)) {
        qCInfo(lcPlatform) << "no program takes links of the scheme" << url.scheme();
        return HandOff::NoHandler;
    }
    if (!QDesktopServices::openUrl(url)) {
        qCInfo(lcPlatform) << "the desktop did not open a link of the scheme" << url.scheme();
        return HandOff::NoHandler;
    }
    return HandOff::Opened;
}

QString percentEscaped(const QString& text)
{
    // With empty exclude and include lists, only unreserved characters stay as they are; for
    // example "a b&é" becomes "a%20b%26%C3%A9".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArray(), QByteArray(), '%'));
}

QUrl mailUrl(const QString& recipient, const QString& subject, const QString& body)
{
    // The address keeps its "@" as mail programs expect it; everything else in it is escaped.
    const QString address = QString::fromLatin1(recipient.toUtf8().toPercentEncoding("@", QByteArray(), '%'));
    return linkFrom(
        QStringLiteral("mailto:%1?subject=%2&body=%3").arg(address, percentEscaped(subject), percentEscaped(body)));
}

QUrl messageUrl(const QString& body) { return linkFrom(QStringLiteral("sms:?body=") + percentEscaped(body)); }

QUrl whatsAppUrl(const QString& text)
{
    return linkFrom(QStringLiteral("whatsapp://send?text=") + percentEscaped(text));
}

QUrl socialShareUrl(const QString& service, const QString& text)
{
    // Any other name, including another capitalisation of these two, gives an empty URL.
    if (service == QLatin1String("Facebook"))
        return linkFrom(QStringLiteral("https://%1/sharer/sharer.php?quote=%2")
                            .arg(settingOr(QStringLiteral("FacebookShareHost"), QStringLiteral("www.facebook.com")),
                                 percentEscaped(text)));
    if (service == QLatin1String("Twitter"))
        return linkFrom(QStringLiteral("https://%1/intent/tweet?text=%2")
                            .arg(settingOr(QStringLiteral("TwitterShareHost"), QStringLiteral("twitter.com")),
                                 percentEscaped(text)));
    return {};
}

QUrl storeAppPageUrl(const QString& appId)
{
    const QString id = appId.trimmed();
    if (id.isEmpty())
        return {};
    QString path = settingOr(kStoreAppPagePath, kPublicStoreAppPagePath);
    // The path must be absolute and hold exactly one {id}. For example, "/apps/{id}" with id
    // "org.example.App" gives "/apps/org.example.App", because letters and dots are not escaped.
    if (!path.startsWith(QLatin1Char('/')) || path.count(kIdPlaceholder) != 1) {
        qCWarning(lcPlatform) << "StoreAppPagePath must start with / and hold {id} once; no store link";
        return {};
    }
    path.replace(kIdPlaceholder, percentEscaped(id));
    const QUrl link = linkFrom(QStringLiteral("https://%1%2").arg(settingOr(kStoreHost, kPublicStoreHost), path));
    // A host setting that does not parse, or that leaves the link without a host, gives an empty
    // URL instead of a partial link.
    return link.isValid() && !link.host().isEmpty() ? link : QUrl();
}

QUrl storeGiftUrl(const QString& appId)
{
    const QString id = appId.trimmed();
    // There is no public default here, so an unset or blank StoreGiftHost means no gift link.
    const QString host = UserDefaults::standard().stringForKey(kStoreGiftHost).trimmed();
    if (id.isEmpty() || host.isEmpty())
        return {};
    const QUrl link = linkFrom(QStringLiteral("https://%1/WebObjects/MZFinance.woa/wa/giftSongsWizard"
                                              "?gift=1&salableAdamId=%2&productType=C&pricingParameter=STDQ")
                                   .arg(host, percentEscaped(id)));
    return link.isValid() && !link.host().isEmpty() ? link : QUrl();
}
}
