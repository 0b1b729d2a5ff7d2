#include "platform/UserDefaults.h"

#include "platform/Log.h"
#include "platform/SettingsFile.h"
#include "platform/SharedInstance.h"
#include "platform/UserNotices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <limits>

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

// A finite number; NaN and the infinities are no setting's value.
std::optional<double> toNumber(const QVariant& v)
{
    std::optional<double> number;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        number = v.toDouble();
        break;
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok) {
            number = d;
            break;
        }
        const auto b = toBool(v);
        if (b)
            return *b ? 1.0 : 0.0;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
    if (!std::isfinite(*number))
        return std::nullopt;
    return number;
}

// An integer as stored, or a number that an integer can hold (its fraction dropped). Whole numbers are read
// exactly, so the extremes of the range survive; anything beyond the range is no integer.
std::optional<qint64> toInteger(const QVariant& v)
{
    bool ok = false;
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt)
        return v.toLongLong();
    if (v.typeId() == QMetaType::ULongLong) {
        const qulonglong u = v.toULongLong();
        return u <= static_cast<qulonglong>(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(u))
                                                                                : std::nullopt;
    }
    if (v.typeId() == QMetaType::QString) {
        const qint64 exact = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return exact;
    }
    const std::optional<double> number = toNumber(v);
    // 2^63 is exactly representable; every double below it (and at or above -2^63) fits.
    constexpr double kLimit = 9223372036854775808.0;
    if (!number || *number >= kLimit || *number < -kLimit)
        return std::nullopt;
    return static_cast<qint64>(*number);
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

// A copy of the settings laid where QSettings reads and writes it.
bool putCopy(const QString& path, const QByteArray& bytes)
{
    QFile copy(path);
    return copy.open(QIODevice::WriteOnly | QIODevice::Truncate) && copy.write(bytes) == bytes.size();
}

QByteArray takeCopy(const QString& path)
{
    QFile copy(path);
    return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
}
}

UserDefaults::UserDefaults(const QString& path)
    : m_path(path),
      m_copyFolder(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/dragoman-settings-XXXXXX"))),
      m_saveContext(std::make_unique<QObject>())
{
    const QString copy = m_copyFolder->filePath(QStringLiteral("settings.ini"));
    QString why;
    const std::optional<QByteArray> bytes = SettingsFile::read(m_path, &why);
    if (!bytes) {
        m_refusal = why;
        qCWarning(lcPlatform).noquote() << "settings file refused:" << why
                                        << "- running on the defaults; nothing is saved there";
    } else {
        m_onDisk = *bytes;
        // The file may hold service keys: readable and writable by its owner alone, also when an earlier version
        // made it readable by everyone.
        SettingsFile::keepPrivate(m_path);
        if (!bytes->isEmpty() && !putCopy(copy, *bytes))
            qCWarning(lcPlatform).noquote() << "settings cannot be copied to" << copy << "- running on the defaults";
    }
    m_settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
}

UserDefaults::~UserDefaults()
{
    QString why;
    if (!m_refusal && !save(&why))
        qCWarning(lcPlatform).noquote() << "settings not saved:" << why;
}

UserDefaults& UserDefaults::standard()
{
    auto& defaults = SharedInstance<UserDefaults>::holder();
    if (!defaults) {
        // Where QSettings keeps an application's INI file, named here: QSettings would read it on construction.
        const QString path = QStringLiteral("%1/%2/%3.ini")
                                 .arg(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                      QCoreApplication::organizationName(), QCoreApplication::applicationName());
        defaults.reset(new UserDefaults(path));
    }
    return *defaults;
}

void UserDefaults::resetForTesting(const QString& iniPath)
{
    auto& defaults = SharedInstance<UserDefaults>::holder();
    defaults.reset(); // the old store saves before the new one reads
    defaults.reset(new UserDefaults(iniPath));
}

QString UserDefaults::filePath() const { return m_path; }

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
    if (const auto n = toInteger(v))
        return *n;
    warnWrongType(key, "integer");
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

float UserDefaults::floatForKey(const QString& key) const
{
    const double value = doubleForKey(key);
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        warnWrongType(key, "number in the range of float");
        return 0.0f;
    }
    return static_cast<float>(value);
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

qint64 UserDefaults::incrementInteger(const QString& key)
{
    const qint64 count = integerForKey(key);
    const qint64 next = count == std::numeric_limits<qint64>::max() ? count : count + 1;
    setInteger(key, next);
    return next;
}

void UserDefaults::setObject(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    m_settings->setValue(key, value);
    saveSoon();
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    m_settings->remove(key);
    saveSoon();
}

void UserDefaults::saveSoon()
{
    if (m_saveScheduled || m_refusal || !QCoreApplication::instance())
        return;
    m_saveScheduled = true;
    // Quietly: a failure is told at the next synchronize(), which the screens call after their changes.
    QTimer::singleShot(0, m_saveContext.get(), [this] {
        m_saveScheduled = false;
        QString why;
        save(&why);
    });
}

bool UserDefaults::save(QString* why)
{
    if (m_refusal) {
        *why = *m_refusal;
        return false;
    }
    const QString copy = m_settings->fileName();
    // Another instance may have saved since: its values are taken in and ours laid over them, as QSettings does.
    const std::optional<QByteArray> current = SettingsFile::read(m_path, why);
    if (!current) {
        m_refusal = *why;
        qCWarning(lcPlatform).noquote() << "settings file refused:" << *why << "- nothing more is saved there";
        return false;
    }
    if (*current != m_onDisk) {
        putCopy(copy, *current);
        m_onDisk = *current;
    }
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        *why = m_settings->status() == QSettings::AccessError
                   ? QStringLiteral("the file %1 cannot be written").arg(m_path)
                   : QStringLiteral("the file %1 is not a settings file").arg(m_path);
        return false;
    }
    const QByteArray staged = takeCopy(copy);
    if (staged == m_onDisk)
        return true;
    if (!SettingsFile::write(m_path, staged, why))
        return false;
    m_onDisk = staged;
    return true;
}

bool UserDefaults::synchronize()
{
    QString why;
    if (save(&why))
        return true;
    // A refused file was warned about when it was refused; the user hears of it once, at the first save.
    if (!m_refusal)
        qCWarning(lcPlatform).noquote() << "settings not saved:" << why;
    UserNotices::shared().post(QStringLiteral("settings-save"), QStringLiteral("SettingsSaveFailed"), why);
    return false;
}
