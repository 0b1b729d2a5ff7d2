#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

// Process-wide reader of the edition's configuration resource and of the app's string table.
class KLConfigurator {
public:
    static KLConfigurator* sharedInstance();

    // The stored value, or the empty string when the key or the whole resource is missing. Never absent.
    // Service ids and keys may come from the environment (DRAGOMAN_<KEY IN CAPITALS>) or the user-defaults
    // store under the same key, ahead of the shipped resource, which leaves them empty.
    QString valueForKey(const QString& key) const;
    // The localised text for a key from the table that `ShortAppID` names; "AppName" gives the configured name's text.
    QString localize(const QString& key) const;
    // The configuration resource's name, derived from the bundle identifier.
    QString shortBundleID() const;
    static QString shortBundleID(const QString& bundleIdentifier);

    const std::optional<QVariantMap>& configuration() const { return m_configuration; }

    static void resetForTesting();

private:
    KLConfigurator();
    std::optional<QVariantMap> m_configuration;
};
