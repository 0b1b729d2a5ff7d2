/*
 * Turns a JSON settings schema into sections of typed entries and answers lookups over them.
 * readFile reads the file with a size cap and hands the bytes to read, which walks the "sections"
 * array and has readEntry fill and check each entry. One invalid entry rejects the whole schema,
 * and the reason goes into the optional error string. bundled reads the schema from the bundle's
 * resources and falls back to an empty schema, logging a warning. entry and keysOf search the
 * parsed sections in the schema's order.
 */
#include "platform/ui/SettingsSchema.h"

#include "platform/BoundedFile.h"
#include "platform/Bundle.h"
#include "platform/Log.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Looks the name up among the six pairs; an unknown, missing or non-string "kind" gives nullopt,
// so readEntry rejects that entry.
std::optional<SettingsEntry::Kind> kindNamed(const QString& name)
{
    using Kind = SettingsEntry::Kind;
    static const QList<std::pair<QString, Kind>> kinds{
        {QStringLiteral("switch"), Kind::Switch},     {QStringLiteral("slider"), Kind::Slider},
        {QStringLiteral("choice"), Kind::Choice},     {QStringLiteral("text"), Kind::Text},
        {QStringLiteral("secure"), Kind::SecureText}, {QStringLiteral("button"), Kind::Button}};
    for (const auto& [n, kind] : kinds)
        if (n == name)
            return kind;
    return std::nullopt;
}

// Writes the reason only when the caller passed somewhere to put it, and returns false so that
// callers can write "return fail(...)".
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Stops at the first failed check and leaves the entry partly filled; read then drops the whole
// schema, so the partial entry is never used.
bool readEntry(const QJsonObject& object, SettingsEntry& entry, QString* error)
{
    const auto kind = kindNamed(object.value(QLatin1String("kind")).toString());
    if (!kind)
        return fail(error, QStringLiteral("an entry of unknown kind"));
    entry.kind = *kind;
    entry.key = object.value(QLatin1String("key")).toString();
    if (entry.key.isEmpty())
        return fail(error, QStringLiteral("an entry without a key"));
    entry.title = object.value(QLatin1String("title")).toString();
    entry.defaultValue = object.value(QLatin1String("default")).toVariant();
    // Replaced only when the key is present, so a switch without "on" or "off" keeps the struct's
    // true and false.
    if (object.contains(QLatin1String("on")))
        entry.onValue = object.value(QLatin1String("on")).toVariant();
    if (object.contains(QLatin1String("off")))
        entry.offValue = object.value(QLatin1String("off")).toVariant();
    // A missing or non-numeric min, max or step falls back to 0, 1 or 0.1, the same values as the
    // struct's defaults.
    entry.minimum = object.value(QLatin1String("min")).toDouble(0);
    entry.maximum = object.value(QLatin1String("max")).toDouble(1);
    entry.step = object.value(QLatin1String("step")).toDouble(0.1);
    // Only sliders are checked. This keeps (max - min) / step positive for the screen's step
    // count; for example, min 2 with max 1, or any step of 0, is refused.
    if (entry.kind == SettingsEntry::Kind::Slider && (entry.step <= 0 || entry.maximum <= entry.minimum))
        return fail(error, QStringLiteral("slider %1 has no range").arg(entry.key));
    // A title that is not a string becomes an empty string but still counts toward the size check
    // below.
    for (const QJsonValue& title : object.value(QLatin1String("titles")).toArray())
        entry.titles << title.toString();
    entry.values = object.value(QLatin1String("values")).toArray().toVariantList();
    // For example, three titles with two values are refused, and so is an empty list, which has no
    // title to show.
    if (entry.kind == SettingsEntry::Kind::Choice
        && (entry.titles.isEmpty() || entry.titles.size() != entry.values.size()))
        return fail(error, QStringLiteral("choice %1 needs as many titles as values").arg(entry.key));
    return true;
}
}

std::optional<SettingsSchema> SettingsSchema::readFile(const QString& path, QString* error)
{
    // A few sections of rows: a few kilobytes.
    constexpr qint64 kMaxSchemaBytes = 1024 * 1024;
    // The size cap and the reason for any refusal come from BoundedFile; a refused file gives
    // nullopt without parsing.
    const std::optional<QByteArray> json = BoundedFile::read(path, kMaxSchemaBytes, error);
    if (!json)
        return std::nullopt;
    return read(*json, error);
}

std::optional<SettingsSchema> SettingsSchema::read(const QByteArray& json, QString* error)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    // A parse error reports the parser's message; valid JSON that is not an object, such as an
    // array, reports "not an object".
    if (!document.isObject()) {
        fail(error, parse.error != QJsonParseError::NoError ? parse.errorString() : QStringLiteral("not an object"));
        return std::nullopt;
    }
    SettingsSchema schema;
    // A missing "sections" key yields an empty schema, not a failure. A section that is not an
    // object is read as an empty one and kept with no entries.
    for (const QJsonValue& sectionValue : document.object().value(QLatin1String("sections")).toArray()) {
        const QJsonObject object = sectionValue.toObject();
        SettingsSection section;
        section.key = object.value(QLatin1String("key")).toString();
        section.title = object.value(QLatin1String("title")).toString();
        for (const QJsonValue& entryValue : object.value(QLatin1String("entries")).toArray()) {
            SettingsEntry entry;
            // An entry that is not an object is read as empty and fails for its missing kind.
            if (!readEntry(entryValue.toObject(), entry, error))
                return std::nullopt;
            section.entries << entry;
        }
        schema.m_sections << section;
    }
    return schema;
}

SettingsSchema SettingsSchema::bundled()
{
    QString error;
    const QString path = QDir(Bundle::main().resourcePath()).filePath(QStringLiteral("SettingsSchema.json"));
    std::optional<SettingsSchema> read = readFile(path, &error);
    // Callers always get a schema; a missing or invalid file shows as one with no sections.
    if (!read) {
        qCWarning(lcPlatform) << "settings schema unreadable:" << error;
        return SettingsSchema();
    }
    return *read;
}

const SettingsEntry* SettingsSchema::entry(const QString& key) const
{
    // The first entry with the key wins, so a later duplicate is never found. The pointer points
    // into m_sections.
    for (const SettingsSection& section : m_sections)
        for (const SettingsEntry& entry : section.entries)
            if (entry.key == key)
                return &entry;
    return nullptr;
}

QStringList SettingsSchema::keysOf(SettingsEntry::Kind kind) const
{
    QStringList keys;
    for (const SettingsSection& section : m_sections)
        for (const SettingsEntry& entry : section.entries)
            if (entry.kind == kind)
                keys.append(entry.key);
    return keys;
}
