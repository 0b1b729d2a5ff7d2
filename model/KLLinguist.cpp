/*
 * Keeps the language catalogue and the user's pair of languages, L1 and L2, for the whole process.
 * The catalogue is read once from Languages.plist into owned records. Each list the app shows is a
 * cached selection of pointers into it. The pair lives as codes in a preferences map saved under
 * userLinguisticPreferences; sharedInstance loads it and then either sets first-launch defaults or
 * replaces saved codes that left the catalogue. Changing a side notifies observers of that side
 * and of its fields, with old and new values.
 */
#include "model/KLLinguist.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "config/Settings.h"
#include "model/DesktopLanguage.h"
#include "platform/Bundle.h"
#include "platform/LanguageDetector.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/SharedInstance.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {
// Keys of the two sides in the preferences map that is saved to settings.
const QString kL1 = QStringLiteral("L1");
const QString kL2 = QStringLiteral("L2");
// The recent list keeps at most this many codes, newest first.
constexpr qsizetype kMaxRecentLanguages = 5;

// The fields that observers may reach through "l1." and "l2.".
const QStringList& languageFields()
{
    // Each name here needs a branch in fieldOf; a field left out of this list is never reported to
    // observers.
    static const QStringList fields{QStringLiteral("code"),       QStringLiteral("asrCode"),
                                    QStringLiteral("ttsCode"),    QStringLiteral("name"),
                                    QStringLiteral("coreName"),   QStringLiteral("nativeName"),
                                    QStringLiteral("simpleName"), QStringLiteral("appleLocaleIdentifier")};
    return fields;
}

QVariant fieldOf(const KLLanguage* language, const QString& field)
{
    // A null language or an unknown field gives an invalid QVariant.
    if (!language)
        return {};
    if (field == QLatin1String("code"))
        return language->code();
    if (field == QLatin1String("asrCode"))
        return language->asrCode();
    if (field == QLatin1String("ttsCode"))
        return language->ttsCode();
    if (field == QLatin1String("name"))
        return language->name();
    if (field == QLatin1String("coreName"))
        return language->coreName();
    if (field == QLatin1String("nativeName"))
        return language->nativeName();
    if (field == QLatin1String("simpleName"))
        return language->simpleName();
    if (field == QLatin1String("appleLocaleIdentifier"))
        return language->appleLocaleIdentifier();
    return {};
}

// Sorts by a text key with the collator; equal keys keep their order.
void sortByKey(QList<KLLanguage*>& languages, const QStringList& keys, const QCollator& collator)
{
    // keys must run parallel to languages, one key per record at the same index; the sort keys are
    // built once per record, not once per comparison.
    std::vector<std::pair<QCollatorSortKey, KLLanguage*>> keyed;
    keyed.reserve(static_cast<size_t>(languages.size()));
    for (qsizetype i = 0; i < languages.size(); ++i)
        keyed.emplace_back(collator.sortKey(keys.at(i)), languages.at(i));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    for (size_t i = 0; i < keyed.size(); ++i)
        languages[static_cast<qsizetype>(i)] = keyed[i].second;
}
}

KLLinguist* KLLinguist::sharedInstance()
{
    auto& linguist = SharedInstance<KLLinguist>::holder();
    if (!linguist) {
        linguist.reset(new KLLinguist());
        // Reading the saved pair may need the instance itself (locale match through the catalogue lists).
        linguist->setPreferences(Settings::get(Settings::userLinguisticPreferences));
        // An empty saved map means first launch, so defaults are chosen and saved; otherwise saved
        // codes missing from the catalogue are replaced.
        if (linguist->m_preferences.isEmpty())
            linguist->handleFirstLaunch();
        else
            linguist->repairMissingLanguages();
    }
    return linguist.get();
}

void KLLinguist::resetForTesting()
{
    SharedInstance<KLLinguist>::reset();
    // Also drops the language override, so the next instance sees the desktop's own languages.
    DesktopLanguage::setPreferredLanguagesForTesting({});
}

KLLinguist::KLLinguist() : m_configurator(KLConfigurator::sharedInstance()) {}

KLLinguist::~KLLinguist() = default;

// ---------------------------------------------------------------- catalogue

std::unique_ptr<KLLanguage> KLLinguist::languageFromLanguageDictionary(const QVariantMap& entry)
{
    return std::make_unique<KLLanguage>(entry);
}

void KLLinguist::loadCatalogue()
{
    // Marked before reading, so a missing or broken file is not retried; the catalogue then stays
    // empty, and so does every list.
    m_catalogueLoaded = true;
    const QString path = Bundle::main().pathForResource(QStringLiteral("Languages"), QStringLiteral("plist"));
    if (path.isEmpty()) {
        qCWarning(lcModel) << "language catalogue Languages.plist is missing: no languages";
        return;
    }
    const PropertyList::Result read = PropertyList::readFile(path);
    if (!read.value || read.value->typeId() != QMetaType::QVariantList) {
        qCWarning(lcModel) << "language catalogue unreadable:"
                           << (read.value ? path + QStringLiteral(": its root is not an array") : read.error);
        return;
    }
    const QVariantList entries = read.value->toList();
    m_catalogue.reserve(static_cast<size_t>(entries.size()));
    int skipped = 0;
    // Entries that are not dictionaries are skipped and counted instead of failing the whole
    // catalogue.
    for (const QVariant& entry : entries) {
        if (entry.typeId() == QMetaType::QVariantMap)
            m_catalogue.push_back(languageFromLanguageDictionary(entry.toMap()));
        else
            ++skipped;
    }
    if (skipped > 0)
        qCWarning(lcModel) << "language catalogue:" << skipped << "entries are not dictionaries and were left out";
}

QList<KLLanguage*> KLLinguist::languages()
{
    // Built once, and the code index is filled in the same pass, so languageForCode must come
    // through here first.
    if (!m_languages) {
        if (!m_catalogueLoaded)
            loadCatalogue();
        QList<KLLanguage*> list;
        list.reserve(static_cast<qsizetype>(m_catalogue.size()));
        for (const auto& language : m_catalogue) {
            list.append(language.get());
            m_byCode.insert(language->code(), language.get()); // a later entry with the same code wins
        }
        m_languages = list;
    }
    return *m_languages;
}

KLLanguage* KLLinguist::languageForCode(const QString& code)
{
    // A null code returns without building the catalogue; an unknown code gives null.
    if (code.isNull())
        return nullptr;
    if (!m_languages)
        languages(); // fills the index by code
    return m_byCode.value(code, nullptr);
}

QList<KLLanguage*> KLLinguist::fullySupportedLanguages()
{
    if (!m_fullySupported) {
        // On a desktop whose first language is simplified Chinese, the zh_TW and zh_HK entries are
        // left out of this list.
        const bool simplifiedChineseDesktop =
            DesktopLanguage::firstPreferredIdentifier().contains(QLatin1String("zh-Hans"));
        QList<KLLanguage*> list;
        QStringList keys;
        for (KLLanguage* language : languages()) {
            if (!language->hasSpeechToTextCapability())
                continue;
            if (simplifiedChineseDesktop
                && (language->code() == QLatin1String("zh_TW") || language->code() == QLatin1String("zh_HK")))
                continue;
            list.append(language);
            keys.append(language->coreName());
        }
        // Sorted by core name, case-sensitively, with the default locale. The result is cached, so
        // a later change of desktop language or locale does not rebuild it.
        QCollator collator{QLocale()};
        collator.setCaseSensitivity(Qt::CaseSensitive);
        sortByKey(list, keys, collator);
        m_fullySupported = list;
    }
    return *m_fullySupported;
}

QList<KLLanguage*> KLLinguist::nonSpeechToTextLanguages()
{
    if (!m_nonSpeechToText) {
        QList<KLLanguage*> list;
        // Languages without dictation, except those whose core name is English.
        for (KLLanguage* language : languages())
            if (!language->hasSpeechToTextCapability() && language->coreName() != QLatin1String("English"))
                list.append(language);
        m_nonSpeechToText = list;
    }
    return *m_nonSpeechToText;
}

QList<KLLanguage*> KLLinguist::translationSourceLanguages()
{
    // The two parts never share a record, since one needs dictation and the other lacks it; the
    // union is re-sorted by localised name.
    if (!m_translationSource)
        m_translationSource = sortedTranslationLanguages(fullySupportedLanguages() + nonSpeechToTextLanguages());
    return *m_translationSource;
}

QList<KLLanguage*> KLLinguist::translationTargetLanguages()
{
    if (!m_translationTarget) {
        QList<KLLanguage*> list;
        for (KLLanguage* language : languages())
            if (language->hasTranslationCapability())
                list.append(language);
        m_translationTarget = sortedTranslationLanguages(list);
    }
    return *m_translationTarget;
}

QList<KLLanguage*> KLLinguist::TTSAndASRLanguages()
{
    if (!m_ttsAndAsr) {
        // Needs both dictation and speech output, and keeps catalogue order.
        QList<KLLanguage*> list;
        for (KLLanguage* language : languages())
            if (language->hasSpeechToTextCapability() && language->hasTextToSpeechCapabality())
                list.append(language);
        m_ttsAndAsr = list;
    }
    return *m_ttsAndAsr;
}

QVariantMap KLLinguist::dictionaryFromLanguage(const KLLanguage* language) const
{
    if (!language)
        return {};
    return {{QStringLiteral("CodeLang"), language->code()},
            {QStringLiteral("localizedCoreName"), localizedCoreName(language)}};
}

QString KLLinguist::localizedCoreName(const KLLanguage* language) const
{
    // Read once per core name: both translation lists sort by the same names.
    auto it = m_localizedCoreNames.constFind(language->coreName());
    if (it == m_localizedCoreNames.constEnd())
        it = m_localizedCoreNames.insert(language->coreName(), m_configurator->localize(language->coreName()));
    return *it;
}

QList<KLLanguage*> KLLinguist::sortedTranslationLanguages(const QList<KLLanguage*>& input)
{
    // The records themselves are sorted, not their codes looked up again: two entries that share a code
    // would otherwise both come back as the later one.
    QList<KLLanguage*> list;
    QStringList keys;
    for (KLLanguage* language : input) {
        if (!language)
            continue;
        list.append(language);
        keys.append(localizedCoreName(language));
    }
    QCollator collator{QLocale()};
    // Case-insensitive, and by localised name, unlike the core-name sort of
    // fullySupportedLanguages.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    sortByKey(list, keys, collator);
    return list;
}

// ---------------------------------------------------------------- language pair

KLLanguage* KLLinguist::l1()
{
    // Cached until setPreference or setPreferences clears it, while l2 is looked up on every call.
    if (!m_l1)
        m_l1 = languageForCode(m_preferences.value(kL1).toString());
    return *m_l1;
}

KLLanguage* KLLinguist::l2() { return languageForCode(m_preferences.value(kL2).toString()); }

void KLLinguist::setL1(KLLanguage* language) { setLanguage(kL1, QStringLiteral("l1"), language); }

void KLLinguist::setL2(KLLanguage* language) { setLanguage(kL2, QStringLiteral("l2"), language); }

QStringList KLLinguist::observedPathsFor(const QString& side) const
{
    QStringList paths;
    // observerCount decides which paths are reported: the bare side ("l1") and each "l1.<field>"
    // that has at least one observer.
    if (observerCount(side) > 0)
        paths << side;
    for (const QString& field : languageFields()) {
        const QString path = side + QLatin1Char('.') + field;
        if (observerCount(path) > 0)
            paths << path;
    }
    return paths;
}

QVariant KLLinguist::valueForKeyPath(const QString& keyPath)
{
    const QString side = keyPath.section(QLatin1Char('.'), 0, 0);
    // An unknown side gives a null language, so its fields come back invalid.
    KLLanguage* language = side == QLatin1String("l1") ? l1() : side == QLatin1String("l2") ? l2() : nullptr;
    // A path without a dot, such as "l1", gives the record pointer itself; "l1.code" gives that
    // field.
    if (!keyPath.contains(QLatin1Char('.')))
        return QVariant::fromValue(language);
    return fieldOf(language, keyPath.section(QLatin1Char('.'), 1));
}

void KLLinguist::setLanguage(const QString& side, const QString& keyPath, KLLanguage* language)
{
    // A null language changes nothing and notifies nobody.
    if (!language)
        return;
    const QStringList paths = observedPathsFor(keyPath);
    QList<QVariant> oldValues;
    // Old values are read before the change and new ones after saving, so each observer gets both.
    // setPreference clears l1's cache, so the new value is current.
    for (const QString& path : paths)
        oldValues << valueForKeyPath(path);
    setPreference(side, language->code());
    saveUserLinguisticPreferences();
    for (qsizetype i = 0; i < paths.size(); ++i)
        notifyObservers(paths.at(i), oldValues.at(i), valueForKeyPath(paths.at(i)));
}

void KLLinguist::setPreferences(QVariantMap preferences)
{
    m_preferences = std::move(preferences);
    // Clears the cached l1, so the next l1() reads the new code.
    m_l1.reset();
}

void KLLinguist::setPreference(const QString& side, const QString& code)
{
    m_preferences.insert(side, code);
    m_l1.reset();
}

void KLLinguist::saveUserLinguisticPreferences()
{
    // The whole map replaces the stored entry, and then the store is asked to synchronize.
    Settings::remove(Settings::userLinguisticPreferences);
    Settings::set(Settings::userLinguisticPreferences, m_preferences);
    Settings::synchronize();
}

void KLLinguist::handleFirstLaunch()
{
    // L1 must be chosen first, because type 2 reads m_defaultLanguage1 to pick Spanish for an
    // English L1. A side with no catalogue match is left out of the map.
    m_defaultLanguage1 = defaultLanguageForLanguageType(1);
    m_defaultLanguage2 = defaultLanguageForLanguageType(2);
    setPreferences({});
    if (m_defaultLanguage1)
        setPreference(kL1, m_defaultLanguage1->code());
    if (m_defaultLanguage2)
        setPreference(kL2, m_defaultLanguage2->code());
    saveUserLinguisticPreferences();
}

KLLanguage* KLLinguist::defaultLanguageForLanguageType(int type)
{
    if (type == 1) {
        // A desktop preferring "fr_FR.UTF-8" gives "fr", which is matched against each candidate's
        // appleLocaleIdentifier. With no match it falls back to en_GB, which can itself be absent
        // and give null.
        KLLanguage* matched = languageForAppleLocaleIdentifier(DesktopLanguage::firstPreferredIdentifier());
        return matched ? matched : languageForCode(QStringLiteral("en_GB"));
    }
    if (type == 2) {
        // es_ES when L1's core name is English, en_GB otherwise; any other type gives null.
        const bool english = m_defaultLanguage1 && m_defaultLanguage1->coreName() == QLatin1String("English");
        return languageForCode(english ? QStringLiteral("es_ES") : QStringLiteral("en_GB"));
    }
    return nullptr;
}

// A saved language that left the catalogue would leave its side with no language at all: no dictation,
// no translation, nothing marked in the picker. Such a side starts again from its first-launch default.
void KLLinguist::repairMissingLanguages()
{
    // With an empty catalogue nothing could replace a side, so the saved pair and its settings
    // entry stay untouched.
    if (languages().isEmpty())
        return;
    bool changed = false;
    if (!l1()) {
        qCWarning(lcModel) << "saved language 1" << m_preferences.value(kL1).toString()
                           << "is not in the catalogue; using the default";
        m_defaultLanguage1 = defaultLanguageForLanguageType(1);
        if (m_defaultLanguage1) {
            setPreference(kL1, m_defaultLanguage1->code());
            changed = true;
        }
    }
    if (!l2()) {
        qCWarning(lcModel) << "saved language 2" << m_preferences.value(kL2).toString()
                           << "is not in the catalogue; using the default";
        // l1() is read after any repair above, so the fallback follows the new L1: es_ES for
        // English, en_GB otherwise.
        KLLanguage* first = l1();
        const bool english = first && first->coreName() == QLatin1String("English");
        if (KLLanguage* fallback = languageForCode(english ? QStringLiteral("es_ES") : QStringLiteral("en_GB"))) {
            setPreference(kL2, fallback->code());
            changed = true;
        }
    }
    // Saved only when a side changed; if no fallback exists, that side stays unset.
    if (changed)
        saveUserLinguisticPreferences();
}

KLLanguage* KLLinguist::languageForAppleLocaleIdentifier(const QString& identifier)
{
    QList<KLLanguage*> searched;
    using Languages = EditionTraits::FirstLaunchLanguages;
    const Languages firstLaunch = EditionTraits::current().firstLaunchLanguages;
    // The edition's first-launch setting picks the list to search. A configured Device of "Mac"
    // forces translation targets unless the edition asks for fully supported languages.
    if (firstLaunch == Languages::FullySupported)
        searched = fullySupportedLanguages();
    else if (m_configurator->valueForKey(QStringLiteral("Device")) == QLatin1String("Mac"))
        searched = translationTargetLanguages();
    else if (firstLaunch == Languages::TranslationTargets)
        searched = translationTargetLanguages();
    else
        searched = translationSourceLanguages();
    // Case-insensitive; when several records share an identifier, the first in the searched list's
    // sorted order wins.
    for (KLLanguage* language : searched)
        if (language->appleLocaleIdentifier().compare(identifier, Qt::CaseInsensitive) == 0)
            return language;
    return nullptr;
}

// ---------------------------------------------------------------- recent languages and detection

void KLLinguist::loadRecentLanguages() { m_recentLanguages = Settings::get(Settings::recentLanguages); }

QStringList KLLinguist::recentLanguages()
{
    // Re-read from settings on every call, then l1 and l2 are pushed to the front in that order.
    // For example, stored ["de_DE","fr_FR"] with L1 en_GB and L2 es_ES gives
    // ["es_ES","en_GB","de_DE","fr_FR"], and each push is written back.
    loadRecentLanguages();
    addRecentLanguage(l1());
    addRecentLanguage(l2());
    return *m_recentLanguages;
}

void KLLinguist::addRecentLanguage(const KLLanguage* language)
{
    if (!language)
        return;
    if (!m_recentLanguages)
        loadRecentLanguages();
    QStringList& list = *m_recentLanguages;
    // Removing before prepending keeps each code once; the list is then trimmed to five and saved
    // on every call.
    list.removeAll(language->code());
    list.prepend(language->code());
    while (list.size() > kMaxRecentLanguages)
        list.removeLast();
    Settings::set(Settings::recentLanguages, list);
    Settings::synchronize();
}

KLLanguage* KLLinguist::detectLanguageForString(const QString& text)
{
    QString plain = text;
    // Newlines become spaces before detection; an empty result means no language.
    plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString detected = LanguageDetector::languageOfText(plain);
    if (detected.isEmpty())
        return nullptr;
    // The detector's tag is normalised like a desktop locale and matched through the same
    // first-launch lists, so a language outside them is not found.
    return languageForAppleLocaleIdentifier(DesktopLanguage::identifierFor(detected));
}
