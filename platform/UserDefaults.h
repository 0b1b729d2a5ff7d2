#pragma once
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QTemporaryDir;

// The user-defaults store: plain keys in an INI file under the XDG config folder, readable by its owner alone.
// Typed getters read an unset key as 0 / false / empty, and a value of the wrong type as unset; so do NaN, the
// infinities and numbers beyond the range of the type asked for.
// The file is touched only through SettingsFile: QSettings works on a private copy of it, and what it writes there
// is saved to the file soon after a change, at synchronize() and when the store goes. A path that leads to anything
// but a regular file (or nothing yet) is warned about once; the store then runs on the defaults and saves nothing.
class UserDefaults {
public:
    static UserDefaults& standard();

    QVariant objectForKey(const QString& key) const; // invalid QVariant when unset
    bool hasKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    // A number beyond the range of float reads as unset, as any value of the wrong type does.
    float floatForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QStringList stringArrayForKey(const QString& key) const; // the string entries of an array

    void setObject(const QString& key, const QVariant& value);
    void setBool(const QString& key, bool value) { setObject(key, value); }
    void setInteger(const QString& key, qint64 value) { setObject(key, value); }
    void setDouble(const QString& key, double value) { setObject(key, value); }
    void removeObjectForKey(const QString& key);
    // Adds one to a counter and answers its new value; a counter at the largest value stays there.
    qint64 incrementInteger(const QString& key);
    // Writes the file now; false, and the user is told once, when it cannot be written.
    bool synchronize();

    QString filePath() const;

    // Tests: start from a fresh store in the given INI file.
    static void resetForTesting(const QString& iniPath);

    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

private:
    explicit UserDefaults(const QString& path);
    // Writes what changed to the file; false and why when it cannot be.
    bool save(QString* why);
    void saveSoon();

    QString m_path;
    std::optional<QString> m_refusal; // why the file is left alone for the rest of the run
    QByteArray m_onDisk;              // the file's content as last read or written
    std::unique_ptr<QTemporaryDir> m_copyFolder;
    std::unique_ptr<QSettings> m_settings; // on the private copy
    std::unique_ptr<QObject> m_saveContext;
    bool m_saveScheduled = false;
};
