#include "platform/UserDefaults.h"

#include "platform/Log.h"
#include "platform/SharedInstance.h"

#include <QCoreApplication>
#include <QSet>

namespace {
// INI files keep scalars as text: a value reads as the wanted type only when its text says so.
std::optional<bool> toBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toLongLong() != 0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("no") || s == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

std::optional<double> toNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
        const auto b = toBool(v);
        if (b)
            return *b ? 1.0 : 0.0;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

void warnWrongType(const QString& key, const char* wanted)
{
    // Once per key, so a broken settings file is visible without flooding the log.
    static QSet<QString> warned;
    if (!warned.contains(key)) {
        warned.insert(key);
        qCWarning(lcPlatform) << "setting" << key << "is not a" << wanted << "- read as unset";
    }
}
}

UserDefaults::UserDefaults(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings)) {}

UserDefaults& UserDefaults::standard()
{
    auto& defaults = SharedInstance<UserDefaults>::holder();
    if (!defaults)
        defaults.reset(new UserDefaults(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                                    QCoreApplication::organizationName(),
                                                                    QCoreApplication::applicationName())));
    return *defaults;
}

void UserDefaults::resetForTesting(const QString& iniPath)
{
    SharedInstance<UserDefaults>::holder().reset(
        new UserDefaults(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)));
}

QString UserDefaults::filePath() const { return m_settings->fileName(); }

QVariant UserDefaults::objectForKey(const QString& key) const { return m_settings->value(key); }

bool UserDefaults::hasKey(const QString& key) const { return m_settings->contains(key); }

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        warnWrongType(key, "string");
        return {};
    }
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (!v.isValid())
        return false;
    if (const auto b = toBool(v))
        return *b;
    if (const auto n = toNumber(v))
        return *n != 0.0;
    warnWrongType(key, "Boolean");
    return false;
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (!v.isValid())
        return 0;
    if (const auto n = toNumber(v))
        return static_cast<qint64>(*n);
    warnWrongType(key, "number");
    return 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (!v.isValid())
        return 0.0;
    if (const auto n = toNumber(v))
        return *n;
    warnWrongType(key, "number");
    return 0.0;
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (!v.isValid())
        return {};
    if (v.typeId() == QMetaType::QVariantMap)
        return v.toMap();
    if (v.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = v.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    warnWrongType(key, "dictionary");
    return {};
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (!v.isValid())
        return {};
    if (v.typeId() == QMetaType::QVariantList)
        return v.toList();
    // The INI format writes a one-element list as a plain string and reads it back that way.
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty() ? QVariantList{} : QVariantList{v};
    if (v.typeId() == QMetaType::QStringList) {
        QVariantList list;
        for (const QString& s : v.toStringList())
            list.append(s);
        return list;
    }
    warnWrongType(key, "array");
    return {};
}

QStringList UserDefaults::stringArrayForKey(const QString& key) const
{
    QStringList out;
    for (const QVariant& item : arrayForKey(key))
        if (item.typeId() == QMetaType::QString)
            out.append(item.toString());
    return out;
}

void UserDefaults::setObject(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    m_settings->setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString& key) { m_settings->remove(key); }

void UserDefaults::synchronize() { m_settings->sync(); }
