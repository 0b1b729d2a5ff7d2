#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Every user setting that the app reads above the platform layer, as one table of typed keys. Callers name a
// key, never a string: `Settings::get(Settings::soundEffects)`. A key reads as its `unset` value when it was
// never set or holds a value of another type, as the user-defaults store reads it.
template <typename T>
struct SettingKey {
    const char* name;
    T unset{};

    QString key() const { return QLatin1String(name); }
};

namespace Settings {
// ---- sound and speech
inline const SettingKey<bool> soundEffects{"soundEffects", false};
inline const SettingKey<qint64> detectEndOfSpeech{"detectEndOfSpeech", 0}; // 0: the recognizer's own end
inline const SettingKey<qint64> voiceSpeed{"voiceSpeed", 0};               // 1 slow, 3 fast, else normal
inline const SettingKey<float> ttsSpeed{"TTSSpeed", 0.0f};                 // a rate that overrides voiceSpeed
inline const SettingKey<float> voiceVolume{"voiceVolume", 0.0f};           // 0: full volume
inline const SettingKey<bool> shouldSpeakAutomatically{"shouldSpeakAutomatically", false};

// ---- text looks
inline const SettingKey<qint64> textSize{"textSize", 0};   // 1 small, 3 large, else medium
inline const SettingKey<qint64> textFont{"textFont", 0};   // a position in the edition's font menu, from 1
inline const SettingKey<QString> boldText{"boldText", {}}; // "YES" for bold
inline const SettingKey<float> fontSize{"fontSize", 0.0f}; // below 12: the edition's default size
inline const SettingKey<QString> color{"Color", {}};       // a colour name such as "#ff5050"

// ---- languages
inline const SettingKey<QVariantMap> userLinguisticPreferences{"UserLinguisticPreferences", {}};
inline const SettingKey<QStringList> recentLanguages{"recentLanguages", {}};

// ---- rating
inline const SettingKey<bool> userDontWantToRate{"UserDontWantToRate", false};
inline const SettingKey<QString> appVersion{"AppVersion", {}}; // the build seen by the last upgrade check

// ---- sharing
inline const SettingKey<qint64> numberOfSharings{"NumberOfSharings", 0}; // since the last rating invitation
inline const SettingKey<bool> shouldCountNumberOfSharings{"ShouldCountNumberOfSharings", false};

// ---- the translation service
inline const SettingKey<QString> googleTranslateAPIHost{"GoogleTranslateAPIHost", {}};
inline const SettingKey<QString> googleTranslateAPIBaseURL{"GoogleTranslateAPIBaseURL", {}};
inline const SettingKey<double> googleTranslateAPITimeout{"GoogleTranslateAPITimeout", 0.0};   // seconds; 0: default
inline const SettingKey<double> googleTranslateAPIDeadline{"GoogleTranslateAPIDeadline", 0.0}; // whole request
// "host[:port]" the network check asks about; unset: the host translation requests go to
inline const SettingKey<QString> reachabilityHost{"ReachabilityHost", {}};

// ---- the settings screen
inline const SettingKey<bool> autoConnect{"AutoConnect", false}; // shows the login and password entries

// ---- ids and keys a user supplies (the shipped configuration leaves them empty)
inline const SettingKey<QString> googleTranslateAPIKey{"GoogleTranslateAPIKey", {}};
inline const SettingKey<QString> speechKitID{"SpeechKitID", {}};
inline const SettingKey<QString> speechAppKey{"SpeechAppKey", {}};
inline const SettingKey<QString> googleAnalyticsID{"GoogleAnalyticsID", {}};

bool get(const SettingKey<bool>& key);
qint64 get(const SettingKey<qint64>& key);
float get(const SettingKey<float>& key);
double get(const SettingKey<double>& key);
QString get(const SettingKey<QString>& key);
QVariantMap get(const SettingKey<QVariantMap>& key);
QStringList get(const SettingKey<QStringList>& key); // the string entries of a stored array

template <typename T>
void set(const SettingKey<T>& key, const T& value);
template <typename T>
bool has(const SettingKey<T>& key);
template <typename T>
void remove(const SettingKey<T>& key);
void synchronize();
// The file the settings live in, for telling the user where a setting goes.
QString filePath();

// Implementation of the templates, beside the store they write to.
void setValue(const char* name, const QVariant& value);
bool hasValue(const char* name);
void removeValue(const char* name);

template <typename T>
void set(const SettingKey<T>& key, const T& value)
{
    setValue(key.name, QVariant::fromValue(value));
}
template <typename T>
bool has(const SettingKey<T>& key)
{
    return hasValue(key.name);
}
template <typename T>
void remove(const SettingKey<T>& key)
{
    removeValue(key.name);
}
}
