#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The app bundle: the resources folder laid beside the binary, its information file and its string tables.
// DRAGOMAN_RESOURCES in the environment points it elsewhere.
class Bundle {
public:
    static Bundle& main();

    QString resourcePath() const { return m_resourcePath; }
    // Full path of resources/<subdirectory>/<name>.<type>, or an empty string when there is no such file.
    QString pathForResource(const QString& name, const QString& type, const QString& subdirectory = {}) const;

    // The information file (Info.plist): bundle identifier, version, FacebookAppID …
    QVariantMap infoDictionary() const;
    QVariant objectForInfoDictionaryKey(const QString& key) const;
    QString bundleIdentifier() const;
    QString shortVersion() const;

    // A localised string of <lang>.lproj/<table>.strings (table "Localizable" when empty), searched in the
    // preferred languages and then English. A missing key gives `value` when it is not empty, else the key.
    QString localizedString(const QString& key, const QString& value, const QString& table) const;
    // The languages searched for string tables, most preferred first (lproj folder names such as "fr", "pt-BR").
    QStringList preferredLocalizations() const;

    // Tests: read resources from another folder and forget every cached file; the languages too when given.
    static void resetForTesting(const QString& resourcePath, const QStringList& languages = {});

private:
    explicit Bundle(QString resourcePath);
    const QVariantMap& stringTable(const QString& language, const QString& table) const;

    QString m_resourcePath;
    QStringList m_languagesOverride;
    mutable std::optional<QVariantMap> m_info;
    mutable std::optional<QStringList> m_localizations;
    mutable QHash<QString, QVariantMap> m_tables; // "<lang>/<table>" → entries; empty when missing
};
