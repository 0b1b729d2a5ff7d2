/*
 * Finds the bundle's resources and answers from them: main() makes one shared Bundle on first use,
 * rooted at DRAGOMAN_RESOURCES or the folder beside the binary. Resource paths are confined to
 * regular files inside that root. Info.plist, the list of languages and each string table are read
 * once and cached in the Bundle, failures included, so later calls give the same answer.
 * localizedString walks the languages in order and searches each one's table. Warnings of an
 * unreadable file are given once per path through BoundedFile::firstRefusal.
 */
#include "platform/Bundle.h"

#include "platform/BoundedFile.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/SharedInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <memory>

namespace {
QString defaultResourcePath()
{
    // An empty variable counts as unset.
    const QByteArray env = qgetenv("DRAGOMAN_RESOURCES");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources"));
}

// "fr-FR" → "fr-FR", "fr_FR", "fr"; "zh-Hant-TW" → … "zh-Hant", "zh".
QStringList lprojCandidates(const QString& uiLanguage)
{
    QStringList out;
    QString tag = uiLanguage;
    // Each pass adds the tag and its underscore form, then cuts the last subtag; replace changes
    // every hyphen, so "zh-Hant-TW" also yields "zh_Hant_TW" and "zh_Hant".
    while (!tag.isEmpty()) {
        out << tag;
        if (tag.contains(QLatin1Char('-')))
            out << QString(tag).replace(QLatin1Char('-'), QLatin1Char('_'));
        const qsizetype cut = tag.lastIndexOf(QLatin1Char('-'));
        if (cut < 0)
            break;
        tag.truncate(cut);
    }
    return out;
}
}

Bundle::Bundle(QString resourcePath) : m_resourcePath(std::move(resourcePath)) {}

Bundle& Bundle::main()
{
    // Made on the first call and kept in the shared holder; later calls return the same instance.
    auto& bundle = SharedInstance<Bundle>::holder();
    if (!bundle)
        bundle.reset(new Bundle(defaultResourcePath()));
    return *bundle;
}

void Bundle::resetForTesting(const QString& resourcePath, const QStringList& languages)
{
    auto& bundle = SharedInstance<Bundle>::holder();
    // A new instance starts with no cached info, languages or tables; the override is set before
    // anything is read.
    bundle.reset(new Bundle(resourcePath));
    bundle->m_languagesOverride = languages;
}

QString Bundle::pathForResource(const QString& name, const QString& type, const QString& subdirectory) const
{
    if (name.isEmpty())
        return {};
    QString fileName = name;
    if (!type.isEmpty())
        fileName += QLatin1Char('.') + type;
    QDir dir(m_resourcePath);
    // A missing subdirectory gives an empty path rather than looking in the root.
    if (!subdirectory.isEmpty() && !dir.cd(subdirectory))
        return {};
    const QString path = dir.filePath(fileName);
    // Resource names never climb out of the bundle, and name regular files only: a device or a FIFO would give
    // bytes without end or block the reader.
    const QFileInfo entry(path);
    const QString canonical = entry.canonicalFilePath();
    const QString root = QFileInfo(m_resourcePath).canonicalFilePath();
    // The canonical path has links and ".." resolved, so one that is not under the root plus a
    // separator is refused; the separator keeps a sibling such as "resources2" from passing as
    // inside "resources".
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile() || !canonical.startsWith(root + QLatin1Char('/'))) {
        // An absent name stays silent; only something present, or a dangling link, is warned of,
        // and once per path.
        if ((entry.exists() || entry.isSymLink()) && BoundedFile::firstRefusal(path))
            qCWarning(lcPlatform) << "resource" << path << "refused: not a regular file inside the bundle";
        return {};
    }
    return canonical;
}

QVariantMap Bundle::infoDictionary() const
{
    // Read only on the first call: a failure leaves an empty map, so later calls neither retry nor
    // warn again.
    if (!m_info) {
        const QString path = pathForResource(QStringLiteral("Info"), QStringLiteral("plist"));
        const PropertyList::Result read =
            path.isEmpty() ? PropertyList::Result{std::nullopt, QStringLiteral("no readable Info.plist in the bundle")}
                           : PropertyList::readFile(path);
        // The root must be a dictionary; any other root is treated as unreadable.
        if (read.value && read.value->typeId() == QMetaType::QVariantMap) {
            m_info = read.value->toMap();
        } else if (path.isEmpty() || BoundedFile::firstRefusal(path)) {
            qCWarning(lcPlatform) << "bundle information unreadable:"
                                  << (read.error.isEmpty() ? path + QStringLiteral(": root is not a dictionary")
                                                           : read.error);
        }
        if (!m_info)
            m_info = QVariantMap{};
    }
    return *m_info;
}

QVariant Bundle::objectForInfoDictionaryKey(const QString& key) const { return infoDictionary().value(key); }

QString Bundle::bundleIdentifier() const
{
    return objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")).toString();
}

QString Bundle::shortVersion() const
{
    return objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString();
}

QStringList Bundle::preferredLocalizations() const
{
    // The desktop's languages do not change while the app runs; every localised string asks for them.
    if (m_localizations)
        return *m_localizations;
    QStringList out;
    const QStringList ui = m_languagesOverride.isEmpty() ? QLocale().uiLanguages() : m_languagesOverride;
    // A candidate is kept only when its <tag>.lproj folder exists, and only once: with UI
    // languages ["fr-FR"] and just fr.lproj present, the list is fr, en, Base.
    for (const QString& lang : ui)
        for (const QString& candidate : lprojCandidates(lang))
            if (!out.contains(candidate)
                && QFileInfo(QDir(m_resourcePath).filePath(candidate + QStringLiteral(".lproj"))).isDir())
                out << candidate;
    // en and Base are always appended, whether or not their folders exist.
    for (const QString& fallback : {QStringLiteral("en"), QStringLiteral("Base")})
        if (!out.contains(fallback))
            out << fallback;
    m_localizations = out;
    return out;
}

const QVariantMap& Bundle::stringTable(const QString& language, const QString& table) const
{
    const QString cacheKey = language + QLatin1Char('/') + table;
    auto it = m_tables.find(cacheKey);
    if (it != m_tables.end())
        return *it;
    QVariantMap entries;
    const QString path =
        QDir(m_resourcePath).filePath(language + QStringLiteral(".lproj/") + table + QStringLiteral(".strings"));
    // A missing file is cached as an empty table without a warning; an unreadable one warns once
    // per path.
    if (QFileInfo::exists(path)) {
        const PropertyList::Result read = PropertyList::readFile(path);
        if (read.value && read.value->typeId() == QMetaType::QVariantMap)
            entries = read.value->toMap();
        else if (BoundedFile::firstRefusal(path))
            qCWarning(lcPlatform) << "string table unreadable:"
                                  << (read.error.isEmpty() ? path + QStringLiteral(": root is not a dictionary")
                                                           : read.error);
    }
    // The reference points into m_tables; localizedString reads it before it asks for the next
    // table.
    return *m_tables.insert(cacheKey, entries);
}

QString Bundle::localizedString(const QString& key, const QString& value, const QString& table) const
{
    const QString tableName = table.isEmpty() ? QStringLiteral("Localizable") : table;
    bool anyTable = false;
    for (const QString& language : preferredLocalizations()) {
        const QVariantMap& entries = stringTable(language, tableName);
        // Tells a table missing in every language apart from a key that is simply absent.
        anyTable = anyTable || !entries.isEmpty();
        const auto found = entries.constFind(key);
        // A non-string entry is skipped, and the search goes on to the next language.
        if (found != entries.constEnd() && found->typeId() == QMetaType::QString)
            return found->toString();
    }
    if (!anyTable) {
        // Shared by every Bundle, so each table name is warned of once per run.
        static QSet<QString> warned;
        if (!warned.contains(tableName)) {
            warned.insert(tableName);
            qCWarning(lcPlatform) << "no string table named" << tableName;
        }
    }
    return value.isEmpty() ? key : value;
}
