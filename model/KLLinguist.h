#pragma once
#include "model/KLLanguage.h"
#include "platform/KeyValueObservable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

class KLConfigurator;

// The language catalogue (from Languages.plist) with its lists for each purpose, and the user's language pair,
// recent languages and language detection. One per process.
//
// Observable key paths: "l1", "l2" (old value a QVariant holding the KLLanguage*, null when absent) and paths
// through them: "l1.code", "l2.coreName", "l2.name" … (the field's text; invalid when there is no language).
class KLLinguist : public QObject, public KeyValueObservable {
    Q_OBJECT
public:
    static KLLinguist* sharedInstance();
    static void resetForTesting();
    ~KLLinguist() override;

    // ---- catalogue
    QList<KLLanguage*> languages();
    // The last catalogue entry with exactly this code, or null.
    KLLanguage* languageForCode(const QString& code);
    KLLanguage* languageForLanguageCode(const QString& code) { return languageForCode(code); }
    QList<KLLanguage*> fullySupportedLanguages();
    QList<KLLanguage*> nonSpeechToTextLanguages();
    QList<KLLanguage*> translationSourceLanguages();
    QList<KLLanguage*> translationTargetLanguages();
    QList<KLLanguage*> TTSAndASRLanguages();
    // The same languages ordered by their localised core names, ignoring case.
    QList<KLLanguage*> sortedTranslationLanguages(const QList<KLLanguage*>& languages);
    // {"CodeLang": code, "localizedCoreName": localised core name}
    QVariantMap dictionaryFromLanguage(const KLLanguage* language) const;
    static std::unique_ptr<KLLanguage> languageFromLanguageDictionary(const QVariantMap& entry);
    KLConfigurator* configurator() const { return m_configurator; }

    // ---- language pair
    QVariantMap userLinguisticPreferences() const { return m_preferences; }
    KLLanguage* l1();
    KLLanguage* l2();
    void setL1(KLLanguage* language);
    void setL2(KLLanguage* language);
    void saveUserLinguisticPreferences();
    void handleFirstLaunch();
    // 1: language 1, 2: language 2; null for any other type or when the catalogue lacks the default.
    KLLanguage* defaultLanguageForLanguageType(int type);
    KLLanguage* defaultLanguage1() const { return m_defaultLanguage1; }
    KLLanguage* defaultLanguage2() const { return m_defaultLanguage2; }
    // The first language of the edition's search list whose identifier equals this one, ignoring case.
    KLLanguage* languageForAppleLocaleIdentifier(const QString& identifier);

    // ---- recent languages and detection
    // Codes, language 2 and language 1 first, at most 5; reading it records both languages of the pair.
    QStringList recentLanguages();
    void addRecentLanguage(const KLLanguage* language);
    KLLanguage* detectLanguageForString(const QString& text);

private:
    KLLinguist();
    void loadCatalogue();
    void loadRecentLanguages();
    void setLanguage(const QString& side, const QString& keyPath, KLLanguage* language);
    void repairMissingLanguages();
    QVariant valueForKeyPath(const QString& keyPath);
    QStringList observedPathsFor(const QString& side) const;
    QString localizedCoreName(const KLLanguage* language) const;

    KLConfigurator* m_configurator = nullptr;
    std::vector<std::unique_ptr<KLLanguage>> m_catalogue;
    bool m_catalogueLoaded = false;
    std::optional<QList<KLLanguage*>> m_languages;
    QHash<QString, KLLanguage*> m_byCode;
    mutable QHash<QString, QString> m_localizedCoreNames;
    std::optional<QList<KLLanguage*>> m_fullySupported;
    std::optional<QList<KLLanguage*>> m_nonSpeechToText;
    std::optional<QList<KLLanguage*>> m_translationSource;
    std::optional<QList<KLLanguage*>> m_translationTarget;
    std::optional<QList<KLLanguage*>> m_ttsAndAsr;

    // Every change of the saved pair goes through these, which forget the language 1 looked up before.
    void setPreferences(QVariantMap preferences);
    void setPreference(const QString& side, const QString& code);

    QVariantMap m_preferences;
    // Language 1 as last looked up (asked for with every bubble of the conversation); none until then.
    std::optional<KLLanguage*> m_l1;
    KLLanguage* m_defaultLanguage1 = nullptr;
    KLLanguage* m_defaultLanguage2 = nullptr;
    std::optional<QStringList> m_recentLanguages;
};

Q_DECLARE_METATYPE(KLLanguage*)
