#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// One row of the settings screen. Every kind but Button edits the user default named by `key`.
struct SettingsEntry {
    enum class Kind { Switch, Slider, Choice, Text, SecureText, Button };
    Kind kind = Kind::Button;
    QString key;
    QString title;
    // What the screen shows while the key is unset; also what the app reads then.
    QVariant defaultValue;
    // Switch: the values stored for on and off (true and false unless the schema says otherwise).
    QVariant onValue = true;
    QVariant offValue = false;
    // Slider.
    double minimum = 0;
    double maximum = 1;
    double step = 0.1;
    // Choice: the titles shown and the values stored, position by position.
    QStringList titles;
    QVariantList values;
};

struct SettingsSection {
    QString key;
    QString title;
    QList<SettingsEntry> entries;
};

// The settings screen's schema: a JSON file of sections, each with a key, a title and its entries.
class SettingsSchema {
public:
    // The schema of that file, or none with the reason in `error`.
    static std::optional<SettingsSchema> readFile(const QString& path, QString* error = nullptr);
    static std::optional<SettingsSchema> read(const QByteArray& json, QString* error = nullptr);
    // The bundle's schema (SettingsSchema.json among the resources); empty when it cannot be read.
    static SettingsSchema bundled();

    const QList<SettingsSection>& sections() const { return m_sections; }
    // The entry of that key, or null.
    const SettingsEntry* entry(const QString& key) const;
    // The keys of every entry of that kind, in the schema's order.
    QStringList keysOf(SettingsEntry::Kind kind) const;

private:
    QList<SettingsSection> m_sections;
};
