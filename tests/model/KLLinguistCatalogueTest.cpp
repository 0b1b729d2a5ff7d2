/*
 * Tests how KLLinguist turns a language catalogue into records and lists: names, locale
 * identifiers and capability flags derived per entry, the order and membership of each list, how a
 * localised string table and the desktop locale change those lists, and how a missing or malformed
 * catalogue gives empty lists. Each test installs its catalogue, bundle or edition through the
 * ModelTest helpers first and only then fetches KLLinguist::sharedInstance(). The last test checks
 * the shipped catalogue against the translation map file and the voices that espeak-ng reports, so
 * it needs espeak-ng installed.
 */
#include "ModelTest.h"

#include "config/KLConfigurator.h"
#include "model/KLLinguist.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace {

// Adds nothing to ModelTest; it only gives these tests their own suite name over the shared setup
// and helpers.
class KLLinguistCatalogueTest : public ModelTest {};

// The simple name and the locale identifier do not follow from each other: zh_HK and zh_TW share
// CHINESE_TRADITIONAL, yet the first gives plain zh and the second zh-Hant. Likewise fr_FR gives
// fr while en_GB keeps its region as en-GB.
TEST_F(KLLinguistCatalogueTest, DerivesSimpleNamesIdentifiersAndCapabilities)
{
    const struct {
        const char* code;
        const char* coreName;
        const char* simpleName;
        const char* identifier;
    } cases[] = {
        {"zh_HK", "Cantonese", "CHINESE_TRADITIONAL", "zh"},
        {"zh_TW", "Chinese (traditional)", "CHINESE_TRADITIONAL", "zh-Hant"},
        {"cn_MA", "Chinese", "CHINESE_SIMPLIFIED", "zh-Hans"},
        {"ht", "Haitian Creole", "HAITIAN_CREOLE", "ht"},
        {"ht_HT", "haitian creole", "HAITIAN CREOLE", "ht"}, // the exceptions match case-sensitively only
        {"en_GB", "English", "ENGLISH", "en-GB"},
        {"en_AU", "English", "ENGLISH", "en-AU"},
        {"pt_PT", "Portuguese", "PORTUGUESE", "pt-PT"},
        {"es_MX", "Spanish", "SPANISH", "es-MX"},
        {"fr_FR", "French", "FRENCH", "fr"},
        {"no_NO", "Norwegian", "NORWEGIAN", "nb"},
        {"hr", "Croatian", "CROATIAN", "hr"},
        {"tr_TR", "Turkish", "TURKISH", "tr"}, // upper case without the Turkish dotted İ
    };
    // Each row streams its code into the failure message, so a failing row names itself.
    for (const auto& c : cases) {
        const KLLanguage language(languageEntry(QString::fromUtf8(c.code), QString::fromUtf8(c.coreName)));
        EXPECT_EQ(language.simpleName(), QString::fromUtf8(c.simpleName)) << c.code;
        EXPECT_EQ(language.appleLocaleIdentifier(), QString::fromUtf8(c.identifier)) << c.code;
    }

    // Only a code marks a capability: an empty code and a missing key both mean "cannot".
    const struct {
        // A null QString is used for the row meant to leave the key out, while an empty literal
        // keeps the key with no code in it.
        QString asr, tts;
        bool dictates, speaks;
    } capabilities[] = {
        {QStringLiteral("fr-FR"), QStringLiteral("fr"), true, true},
        {QStringLiteral(""), QStringLiteral("fr"), false, true},
        {QStringLiteral("fr-FR"), QStringLiteral(""), true, false},
        {QString(), QString(), false, false},
    };
    for (const auto& c : capabilities) {
        const KLLanguage language(languageEntry(QStringLiteral("fr_FR"), QStringLiteral("French"), c.asr, c.tts));
        // isNull() is streamed so that a failing row shows whether it was the missing-key case or
        // the empty-code case.
        EXPECT_EQ(language.hasSpeechToTextCapability(), c.dictates) << c.asr.isNull();
        EXPECT_EQ(language.hasTextToSpeechCapabality(), c.speaks) << c.tts.isNull();
    }
}

// Numbers are true when non-zero. Strings are read by their own rule, shown by the rows: " 007"
// and "-1" are true while "0.5" is false, even though 0.5 is non-zero as a number.
TEST_F(KLLinguistCatalogueTest, TranslatorFlagTakesTheBooleanReadingOfItsValue)
{
    const struct {
        QVariant value;
        bool translates;
    } cases[] = {
        {QVariant(), false}, // missing
        {true, true},
        {false, false},
        {qint64(1), true},
        {qint64(0), false},
        {1.0, true}, // <real>1</real>
        {0.0, false},
        {QStringLiteral("YES"), true},
        {QStringLiteral("Y"), true},
        {QStringLiteral("t"), true},
        {QStringLiteral(" 007"), true},
        {QStringLiteral("-1"), true},
        {QStringLiteral("NO"), false},
        {QStringLiteral("0"), false},
        {QStringLiteral("0.5"), false},
        {QStringLiteral(""), false},
    };
    for (const auto& c : cases) {
        QVariantMap entry = languageEntry(QStringLiteral("fr_FR"), QStringLiteral("French"));
        // The entry is cleared of Translator first, so the invalid QVariant row tests a truly
        // missing key and not whatever languageEntry put there.
        entry.remove(QStringLiteral("Translator"));
        if (c.value.isValid())
            entry.insert(QStringLiteral("Translator"), c.value);
        // The value's string form is streamed so that a failing row shows which input it was.
        EXPECT_EQ(KLLanguage(entry).hasTranslationCapability(), c.translates) << c.value.toString().toStdString();
    }
}

// Nine entries, each meant to land differently in the lists: ht and en_XX have an empty ASR code,
// zh_HK has an empty TTS code, de_DE has its translator flag false, am has neither code, and ab
// has a lower-case core name.
QVariantList sampleCatalogue()
{
    return {
        languageEntry(QStringLiteral("fr_FR"), QStringLiteral("French")),
        languageEntry(QStringLiteral("en_GB"), QStringLiteral("English")),
        languageEntry(QStringLiteral("ht"), QStringLiteral("Haitian Creole"), QStringLiteral("")),
        languageEntry(QStringLiteral("en_XX"), QStringLiteral("English"), QStringLiteral("")), // not dictatable English
        languageEntry(QStringLiteral("zh_TW"), QStringLiteral("Chinese (traditional)")),
        languageEntry(QStringLiteral("zh_HK"), QStringLiteral("Cantonese"), QStringLiteral("yue"), QStringLiteral("")),
        languageEntry(QStringLiteral("de_DE"), QStringLiteral("German"), QStringLiteral("de-DE"), QStringLiteral("de"),
                      false),
        languageEntry(QStringLiteral("ab"),
                      QStringLiteral("abkhaz")), // lower case: sorts among the others when case is ignored
        languageEntry(QStringLiteral("am"), QStringLiteral("Amharic"), QString(), QString()),
    };
}

TEST_F(KLLinguistCatalogueTest, BuildsEachListInItsOrder)
{
    useEdition(QStringLiteral("DM"), sampleCatalogue());
    KLLinguist* linguist = KLLinguist::sharedInstance();
    // All nine records are built, the incomplete ones included; filtering happens only in the
    // derived lists.
    EXPECT_EQ(codes(linguist->languages()).size(), 9);
    // Dictation list: by English core name; "Amharic" lacks the ASRCode key and is not dictatable.
    EXPECT_EQ(codes(linguist->fullySupportedLanguages()),
              (QStringList{"ab", "zh_HK", "zh_TW", "en_GB", "fr_FR", "de_DE"}));
    // Only ht and am, and in catalogue order, not name order, which would put Amharic first. en_XX
    // also lacks an ASR code, yet it is not in this list.
    EXPECT_EQ(codes(linguist->nonSpeechToTextLanguages()), (QStringList{"ht", "am"}));
    // Sorted by name. de_DE stays a source although its translator flag is false, and en_XX is
    // absent. The target list below is the reverse on both counts.
    EXPECT_EQ(codes(linguist->translationSourceLanguages()),
              (QStringList{"ab", "am", "zh_HK", "zh_TW", "en_GB", "fr_FR", "de_DE", "ht"}));
    EXPECT_EQ(codes(linguist->translationTargetLanguages()),
              (QStringList{"ab", "am", "zh_HK", "zh_TW", "en_GB", "en_XX", "fr_FR", "ht"}));
    // Catalogue order. An entry is in only if it has both codes, so zh_HK (no TTS code) drops out,
    // as do ht, en_XX and am (no ASR code).
    EXPECT_EQ(codes(linguist->TTSAndASRLanguages()), (QStringList{"fr_FR", "en_GB", "zh_TW", "de_DE", "ab"}));
    // Built once: the same records, in the same list.
    EXPECT_EQ(linguist->translationSourceLanguages(), linguist->translationSourceLanguages());
    EXPECT_EQ(linguist->languageForCode(QStringLiteral("fr_FR")), linguist->languages().first());
    // Lookup is by the exact code: changing the case finds nothing.
    EXPECT_EQ(linguist->languageForCode(QStringLiteral("fr_fr")), nullptr);
    EXPECT_EQ(linguist->languageForCode(QString()), nullptr);
}

TEST_F(KLLinguistCatalogueTest, TranslationListsFollowTheLocalisedNamesIgnoringCase)
{
    // A string table that renames two languages: the source list follows the new names, the dictation list does not.
    QVariantMap table =
        PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/en.lproj/Dragoman.strings"))
            .value->toMap();
    // The table starts from the shipped one so that other names such as English still localise;
    // only these two keys are overwritten.
    table.insert(QStringLiteral("French"), QStringLiteral("aaa French"));
    table.insert(QStringLiteral("German"), QStringLiteral("Zzz German"));
    QVariantMap config =
        PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/Dragoman.plist")).value->toMap();
    const QVariantList catalogue{languageEntry(QStringLiteral("de_DE"), QStringLiteral("German")),
                                 languageEntry(QStringLiteral("fr_FR"), QStringLiteral("French")),
                                 languageEntry(QStringLiteral("en_GB"), QStringLiteral("English"))};
    useBundle(makeBundle({{QStringLiteral("Languages.plist"), PropertyList::toXml(catalogue)},
                          {QStringLiteral("en.lproj/Dragoman.strings"), PropertyList::toXml(table)}}));
    KLLinguist* linguist = KLLinguist::sharedInstance();
    // The dictation list still sorts by core name: English, French, German.
    EXPECT_EQ(codes(linguist->fullySupportedLanguages()), (QStringList{"en_GB", "fr_FR", "de_DE"}));
    // The source list sorts by localised name, so "aaa French" comes first and "Zzz German" last.
    EXPECT_EQ(codes(linguist->translationSourceLanguages()), (QStringList{"fr_FR", "en_GB", "de_DE"}));
    // The dictionary holds only the code and the localised core name, and it picks up the renamed
    // value.
    EXPECT_EQ(linguist->dictionaryFromLanguage(linguist->languageForCode(QStringLiteral("fr_FR"))),
              (QVariantMap{{QStringLiteral("CodeLang"), QStringLiteral("fr_FR")},
                           {QStringLiteral("localizedCoreName"), QStringLiteral("aaa French")}}));
}

// Simplified-Chinese desktop locales written three ways (BCP 47 with a script, POSIX with an
// encoding, and the bare zh-SG) must hide the dictatable traditional entries. The traditional and
// English locales must not.
TEST_F(KLLinguistCatalogueTest, ASimplifiedChineseDesktopHidesDictatableTraditionalChinese)
{
    const struct {
        const char* desktop;
        bool hidden;
    } cases[] = {{"zh-Hans-CN", true},  {"zh_CN.UTF-8", true}, {"zh-SG", true},
                 {"zh-Hant-TW", false}, {"zh_TW", false},      {"en-US", false}};
    QVariantList catalogue = sampleCatalogue();
    // A second zh_TW entry with an empty ASR code. Because it cannot be dictated, it is the one
    // that must survive the hiding.
    catalogue << languageEntry(QStringLiteral("zh_TW"), QStringLiteral("Chinese (traditional) no dictation"),
                               QStringLiteral(""));
    for (const auto& c : cases) {
        // The edition is set again for each row so that the new desktop locale is used when the
        // lists are built.
        useEdition(QStringLiteral("DM"), catalogue, {QString::fromUtf8(c.desktop)});
        KLLinguist* linguist = KLLinguist::sharedInstance();
        const QStringList full = codes(linguist->fullySupportedLanguages());
        const QStringList source = codes(linguist->translationSourceLanguages());
        EXPECT_EQ(!full.contains(QStringLiteral("zh_TW")), c.hidden) << c.desktop;
        EXPECT_EQ(!full.contains(QStringLiteral("zh_HK")), c.hidden) << c.desktop;
        EXPECT_EQ(!source.contains(QStringLiteral("zh_HK")), c.hidden) << c.desktop;
        // The non-dictatable traditional Chinese entry stays either way.
        EXPECT_EQ(source.count(QStringLiteral("zh_TW")), c.hidden ? 1 : 2) << c.desktop;
    }
}

// Three entries, two of which share the code xx.
TEST_F(KLLinguistCatalogueTest, EntriesSharingACodeEachKeepTheirPlaceInSortedLists)
{
    const QVariantList catalogue{languageEntry(QStringLiteral("xx"), QStringLiteral("Alpha")),
                                 languageEntry(QStringLiteral("yy"), QStringLiteral("Beta")),
                                 languageEntry(QStringLiteral("xx"), QStringLiteral("Gamma"))};
    useEdition(QStringLiteral("DM"), catalogue);
    KLLinguist* linguist = KLLinguist::sharedInstance();
    // When codes repeat, lookup returns the later entry, Gamma, while the sorted list below still
    // keeps all three.
    EXPECT_EQ(linguist->languageForCode(QStringLiteral("xx"))->coreName(), QStringLiteral("Gamma"));
    QStringList names;
    for (const KLLanguage* l : linguist->translationTargetLanguages())
        names << l->coreName();
    EXPECT_EQ(names, (QStringList{"Alpha", "Beta", "Gamma"}));
}

TEST_F(KLLinguistCatalogueTest, BrokenCataloguesGiveEmptyLists)
{
    const struct {
        const char* what;
        std::optional<QByteArray> file;
    } cases[] = {
        {"missing", std::nullopt},
        {"empty file", QByteArray()},
        {"malformed", QByteArray("<plist><array><dict><key>code")},
        {"dictionary root", PropertyList::toXml(QVariantMap{{QStringLiteral("code"), QStringLiteral("fr_FR")}})},
        {"empty array", PropertyList::toXml(QVariantList{})},
    };
    for (const auto& c : cases) {
        const QString bundle = makeBundle();
        // The catalogue is removed first, so the missing row really has none and every other row
        // writes its own bytes in its place.
        QFile::remove(bundle + QStringLiteral("/Languages.plist"));
        if (c.file) {
            QFile f(bundle + QStringLiteral("/Languages.plist"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.file);
        }
        useBundle(bundle);
        KLLinguist* linguist = KLLinguist::sharedInstance();
        EXPECT_TRUE(linguist->languages().isEmpty()) << c.what;
        EXPECT_TRUE(linguist->fullySupportedLanguages().isEmpty()) << c.what;
        EXPECT_TRUE(linguist->translationSourceLanguages().isEmpty()) << c.what;
        EXPECT_TRUE(linguist->translationTargetLanguages().isEmpty()) << c.what;
        EXPECT_TRUE(linguist->TTSAndASRLanguages().isEmpty()) << c.what;
        // With no languages, no first language of the pair can be chosen either.
        EXPECT_EQ(linguist->l1(), nullptr) << c.what;
        EXPECT_EQ(linguist->languageForCode(QStringLiteral("en_GB")), nullptr) << c.what;
    }
}

TEST_F(KLLinguistCatalogueTest, TheShippedCatalogueIsCompleteAndConsistent)
{
    KLLinguist* linguist = KLLinguist::sharedInstance();
    const QList<KLLanguage*> all = linguist->languages();
    // A lower bound rather than an exact count, so adding languages to the catalogue does not
    // break the test.
    EXPECT_GE(all.size(), 130);
    for (const char* required : {"en_GB", "es_ES", "cn_MA", "zh_TW", "zh_HK", "en_AU", "pt_PT", "es_MX", "no_NO", "ht"})
        EXPECT_NE(linguist->languageForCode(QLatin1String(required)), nullptr) << required;

    // Every translatable language has a service code; the map reader splits at single spaces.
    QFile mapFile(TestEnvironment::sourceResources() + QStringLiteral("/GoogleTranslateAPILang.map"));
    ASSERT_TRUE(mapFile.open(QIODevice::ReadOnly));
    QHash<QString, QString> map;
    // Only lines that split into exactly two parts count. "ENGLISH en" gives two parts, while a
    // blank line or a line with a doubled space gives more or fewer and is skipped.
    for (const QString& line : QString::fromUtf8(mapFile.readAll()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 2)
            map.insert(parts[0], parts[1]);
    }
    EXPECT_EQ(map.value(QStringLiteral("ENGLISH")), QStringLiteral("en"));
    EXPECT_EQ(map.value(QStringLiteral("CHINESE_SIMPLIFIED")), QStringLiteral("zh-CN"));
    EXPECT_EQ(map.value(QStringLiteral("CHINESE_TRADITIONAL")), QStringLiteral("zh-TW"));

    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("--voices")});
    // Waits up to 10000 ms; a missing or hanging espeak-ng fails here instead of reaching the
    // voice checks.
    ASSERT_TRUE(espeak.waitForFinished(10000));
    QSet<QString> voices;
    // mid(1) skips the header line. simplified() folds the column padding so that fields[1] is the
    // second field of each line.
    for (const QString& line : QString::fromUtf8(espeak.readAllStandardOutput()).split(QLatin1Char('\n')).mid(1)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() > 1)
            voices.insert(fields[1]);
    }
    ASSERT_FALSE(voices.isEmpty());

    // The pattern is a lower-case language of two or three letters, an optional script in title
    // case, and a required upper-case region. "fr-FR" and "zh-Hant-TW" match; "yue" and "fr" do
    // not.
    static const QRegularExpression bcp47(QStringLiteral("^[a-z]{2,3}(-[A-Z][a-z]{3})?-[A-Z]{2}$"));
    KLConfigurator* configurator = KLConfigurator::sharedInstance();
    QSet<QString> codesSeen;
    for (const KLLanguage* l : all) {
        // Codes must be unique in the shipped catalogue, even though the reader accepts
        // duplicates, as the earlier test shows.
        EXPECT_FALSE(codesSeen.contains(l->code())) << qPrintable(l->code());
        codesSeen.insert(l->code());
        EXPECT_FALSE(l->nativeName().isEmpty()) << qPrintable(l->code());
        if (l->hasTranslationCapability())
            EXPECT_FALSE(map.value(l->simpleName()).isEmpty()) << qPrintable(l->code());
        if (l->hasSpeechToTextCapability())
            EXPECT_TRUE(bcp47.match(l->asrCode()).hasMatch()) << qPrintable(l->asrCode());
        if (l->hasTextToSpeechCapabality())
            EXPECT_TRUE(voices.contains(l->ttsCode())) << qPrintable(l->ttsCode());
        // Both names are in the string table (the table holds more than the key itself for a few).
        EXPECT_FALSE(configurator->localize(l->coreName()).isEmpty());
    }
    // A table value may differ from its key: Gaelic localises to "Scots Gaelic".
    EXPECT_EQ(configurator->localize(QStringLiteral("Gaelic")), QStringLiteral("Scots Gaelic"));
    EXPECT_EQ(configurator->localize(QStringLiteral("AppName")), QStringLiteral("Dragoman"));
}

}
