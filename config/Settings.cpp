/*
 * Implements the typed settings getters and the untyped write, check and removal helpers on the
 * standard user-defaults store. Each getter reads through orUnset, so a key's non-zero unset value
 * applies while nothing is stored under it.
 */
#include "config/Settings.h"

#include "platform/UserDefaults.h"

namespace Settings {
namespace {
UserDefaults& store() { return UserDefaults::standard(); }

// The typed getters read an unset or wrong-typed value as the type's zero; a key with another unset value
// reads as that instead.
template <typename T>
T orUnset(const SettingKey<T>& key, T read)
{
    // Only a key whose unset differs from zero asks the store. With unset 5 and nothing stored, it
    // reads 5, but a stored value of the wrong type reads as the getter's zero.
    return key.unset == T{} || store().hasKey(key.key()) ? read : key.unset;
}
}

bool get(const SettingKey<bool>& key) { return orUnset(key, store().boolForKey(key.key())); }
qint64 get(const SettingKey<qint64>& key) { return orUnset(key, store().integerForKey(key.key())); }
float get(const SettingKey<float>& key) { return orUnset(key, store().floatForKey(key.key())); }
double get(const SettingKey<double>& key) { return orUnset(key, store().doubleForKey(key.key())); }
QString get(const SettingKey<QString>& key) { return orUnset(key, store().stringForKey(key.key())); }
QVariantMap get(const SettingKey<QVariantMap>& key) { return orUnset(key, store().dictionaryForKey(key.key())); }
QStringList get(const SettingKey<QStringList>& key) { return orUnset(key, store().stringArrayForKey(key.key())); }

void setValue(const char* name, const QVariant& value) { store().setObject(QLatin1String(name), value); }
bool hasValue(const char* name) { return store().hasKey(QLatin1String(name)); }
void removeValue(const char* name) { store().removeObjectForKey(QLatin1String(name)); }
void synchronize() { store().synchronize(); }

QString filePath() { return store().filePath(); }
}
