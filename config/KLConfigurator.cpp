/*
 * Reads the edition's configuration property list once, when a process-wide instance is first
 * made, and answers string lookups from it. The constructor names the resource after the bundle
 * identifier and loads it. It keeps the root only when that root is a dictionary. Any failure logs
 * a warning and leaves the configuration absent, and lookups then give empty strings. Lookups of
 * user-supplied ids and keys try the environment and the settings store before the resource, and
 * localize reads the string table that the configuration names.
 */
#include "config/KLConfigurator.h"

#include "config/Settings.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QRegularExpression>
#include <memory>

namespace {
std::unique_ptr<KLConfigurator>& instance()
{
    // Created on the first sharedInstance call; resetForTesting empties it, so the next call
    // builds a fresh instance and reads the resource again.
    static std::unique_ptr<KLConfigurator> configurator;
    return configurator;
}

// Removed from the bundle identifier, every occurrence, in this order: two related firms' reverse-domain
// prefixes, the maker's, then the edition suffix.
const char* const kRemovedFromBundleID[] = {"com.verbalis.", "net.linguaport.", "org.dragoman.", ".desktop"};

// Ids and keys that a user supplies; the shipped resource leaves them empty.
const SettingKey<QString>* userSuppliedKey(const QString& key)
{
    // A match returns the setting key itself, so the caller can read the settings store under the
    // same name.
    for (const SettingKey<QString>* supplied : {&Settings::googleTranslateAPIKey, &Settings::speechKitID,
                                                &Settings::speechAppKey, &Settings::googleAnalyticsID})
        if (key == QLatin1String(supplied->name))
            return supplied;
    return nullptr;
}
}

KLConfigurator* KLConfigurator::sharedInstance()
{
    auto& configurator = instance();
    if (!configurator)
        configurator.reset(new KLConfigurator());
    return configurator.get();
}

void KLConfigurator::resetForTesting() { instance().reset(); }

KLConfigurator::KLConfigurator()
{
    const QString name = shortBundleID();
    const QString path = Bundle::main().pathForResource(name, QStringLiteral("plist"));
    if (path.isEmpty()) {
        qCWarning(lcApp) << "configuration resource" << name + QStringLiteral(".plist") << "is missing";
        return;
    }
    const PropertyList::Result read = PropertyList::readFile(path);
    if (!read.value) {
        qCWarning(lcApp) << "configuration resource unreadable:" << read.error;
        return;
    }
    if (read.value->typeId() != QMetaType::QVariantMap) {
        qCWarning(lcApp) << "configuration resource" << path << "is not a dictionary";
        return;
    }
    m_configuration = read.value->toMap();
}

QString KLConfigurator::shortBundleID(const QString& bundleIdentifier)
{
    QString name = bundleIdentifier;
    // Each listed piece is removed wherever it occurs, in list order, before unsafe characters are
    // stripped.
    for (const char* removed : kRemovedFromBundleID)
        name.remove(QLatin1String(removed));
    // The name becomes a file name: keep it to safe characters and away from "." and "..".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    name.remove(unsafe);
    // Stripping leading dots keeps "." and ".." out: "../etc" loses its slash to the pattern,
    // becomes "..etc", then "etc".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

QString KLConfigurator::shortBundleID() const { return shortBundleID(Bundle::main().bundleIdentifier()); }

QString KLConfigurator::valueForKey(const QString& key) const
{
    if (const SettingKey<QString>* supplied = userSuppliedKey(key)) {
        // A set, non-empty variable wins: key "SpeechKitID" reads DRAGOMAN_SPEECHKITID. An empty
        // one falls through to the settings store.
        const QByteArray env = qgetenv(("DRAGOMAN_" + key.toUpper()).toLatin1().constData());
        if (!env.isEmpty())
            return QString::fromUtf8(env);
        const QString setting = Settings::get(*supplied);
        if (!setting.isEmpty())
            return setting;
    }
    if (!m_configuration)
        return {};
    const QVariant value = m_configuration->value(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // Other values that convert come back as text, such as the number 3 as "3"; anything else
    // gives the empty string.
    if (value.isValid() && value.canConvert<QString>())
        return value.toString();
    return {};
}

QString KLConfigurator::localize(const QString& key) const
{
    const QString table = valueForKey(QStringLiteral("ShortAppID"));
    const Bundle& bundle = Bundle::main();
    if (key == QLatin1String("AppName"))
        return bundle.localizedString(valueForKey(QStringLiteral("AppName")), QString(), table);
    return bundle.localizedString(key, QString(), table);
}
