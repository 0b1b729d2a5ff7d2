/*
 * Tests how KLLinguist chooses, saves and restores its language pair (l1 and l2). It also covers
 * matching locale identifiers per edition and device, notifying observers from the setters,
 * keeping the recent-language list, and detecting the language of a text. Each choice is checked
 * both through the linguist and through the UserLinguisticPreferences dictionary stored in
 * UserDefaults. The tests set the edition, the desktop locale and the stored values before they
 * fetch KLLinguist::sharedInstance().
 */
#include "ModelTest.h"

#include "model/KLLinguist.h"
#include "platform/UserDefaults.h"

namespace {

class KLLinguistPairTest : public ModelTest {
protected:
    // Reads the stored pair straight from the settings, independent of the linguist's own state.
    QVariantMap savedPair()
    {
        return UserDefaults::standard().dictionaryForKey(QStringLiteral("UserLinguisticPreferences"));
    }
};

// The rows trace the fallbacks: en-IE becomes en_US, es_AR becomes es_ES, zh-Hant-HK becomes
// zh_TW, zh_CN becomes cn_MA and "C" becomes en_US. The second language is es_ES when the first is
// English and en_GB otherwise.
TEST_F(KLLinguistPairTest, FirstLaunchStartsWithTheDesktopLanguage)
{
    const struct {
        const char* desktop;
        const char* l1;
        const char* l2;
    } cases[] = {
        {"fr_FR.UTF-8", "fr_FR", "en_GB"}, {"fr-FR", "fr_FR", "en_GB"},
        {"en-GB", "en_GB", "es_ES"},       {"en_US", "en_US", "es_ES"},
        {"en-AU", "en_AU", "es_ES"},       {"en-IE", "en_US", "es_ES"},
        {"pt_BR", "pt_BR", "en_GB"},       {"pt_PT", "pt_PT", "en_GB"},
        {"es-MX", "es_MX", "en_GB"},       {"es_AR", "es_ES", "en_GB"},
        {"zh_TW", "zh_TW", "en_GB"},       {"zh-Hant-HK", "zh_TW", "en_GB"},
        {"zh_CN", "cn_MA", "en_GB"},       {"nb_NO", "no_NO", "en_GB"},
        {"no", "no_NO", "en_GB"},          {"he_IL", "he_IL", "en_GB"},
        {"ht_HT", "ht", "en_GB"}, // not dictatable, yet a translation source in DM
        {"sr_RS@latin", "sr_RS", "en_GB"}, {"C", "en_US", "es_ES"},
        {"xx_YY", "en_GB", "es_ES"}, // nothing matches: the fallback, which is English
    };
    for (const auto& c : cases) {
        useEdition(QStringLiteral("DM"), std::nullopt, {QString::fromUtf8(c.desktop)});
        // Each row gets its own settings file named after its locale, so a pair saved by an
        // earlier row cannot be read back.
        UserDefaults::resetForTesting(tempPath(QStringLiteral("first-%1.ini").arg(QString::fromUtf8(c.desktop))));
        KLLinguist* linguist = KLLinguist::sharedInstance();
        ASSERT_NE(linguist->l1(), nullptr) << c.desktop;
        ASSERT_NE(linguist->l2(), nullptr) << c.desktop;
        EXPECT_EQ(linguist->l1()->code(), QString::fromUtf8(c.l1)) << c.desktop;
        EXPECT_EQ(linguist->l2()->code(), QString::fromUtf8(c.l2)) << c.desktop;
        // On first launch the chosen pair is written to the settings straight away.
        EXPECT_EQ(savedPair(), (QVariantMap{{QStringLiteral("L1"), QString::fromUtf8(c.l1)},
                                            {QStringLiteral("L2"), QString::fromUtf8(c.l2)}}))
            << c.desktop;
    }
}

// The same catalogue is used in every row; only the edition and the device change which lists the
// match searches.
TEST_F(KLLinguistPairTest, LocaleMatchSearchesTheEditionsList)
{
    // "ht" is a translation source and target but cannot be dictated; "de" can be dictated but is no target.
    const QVariantList catalogue{
        languageEntry(QStringLiteral("en_GB"), QStringLiteral("English")),
        languageEntry(QStringLiteral("es_ES"), QStringLiteral("Spanish")),
        languageEntry(QStringLiteral("ht"), QStringLiteral("Haitian Creole"), QStringLiteral("")),
        languageEntry(QStringLiteral("de_DE"), QStringLiteral("German"), QStringLiteral("de-DE"), QStringLiteral("de"),
                      false)};
    const struct {
        const char* edition;
        const char* device;
        const char* ht;
        const char* de;
    } cases[] = {
        {"DM", "Linux", "ht", "de_DE"}, {"HN", "Linux", "ht", "de_DE"}, {"JW", "Linux", "", "de_DE"},
        {"YD", "Linux", "", "de_DE"},   {"PY", "Linux", "", "de_DE"},   {"GZ", "Mac", "", "de_DE"},
        {"QX", "Linux", "ht", ""},      {"DM", "Mac", "ht", ""},
    };
    for (const auto& c : cases) {
        useEdition(QString::fromUtf8(c.edition), catalogue, {QStringLiteral("en-GB")}, QString::fromUtf8(c.device));
        KLLinguist* linguist = KLLinguist::sharedInstance();
        // Upper-case "HT" still finds ht, so this lookup ignores case, unlike languageForCode.
        KLLanguage* ht = linguist->languageForAppleLocaleIdentifier(QStringLiteral("HT"));
        KLLanguage* de = linguist->languageForAppleLocaleIdentifier(QStringLiteral("de"));
        EXPECT_EQ(ht ? ht->code() : QString(), QString::fromUtf8(c.ht)) << c.edition << c.device;
        EXPECT_EQ(de ? de->code() : QString(), QString::fromUtf8(c.de)) << c.edition << c.device;
    }
}

TEST_F(KLLinguistPairTest, SavedPairIsReadBackAndALostLanguageFallsBackToItsDefault)
{
    const struct {
        const char* savedL1;
        const char* savedL2;
        const char* l1;
        const char* l2;
    } cases[] = {
        {"de_DE", "ja_JP", "de_DE", "ja_JP"},
        {"xx_GONE", "ja_JP", "fr_FR", "ja_JP"}, // language 1 from the desktop (French)
        {"en_GB", "xx_GONE", "en_GB", "es_ES"}, // language 2 by language 1's core name
        {"de_DE", "xx_GONE", "de_DE", "en_GB"},
    };
    for (const auto& c : cases) {
        useEdition(QStringLiteral("DM"), std::nullopt, {QStringLiteral("fr_FR")});
        // The pair is stored before the singleton is fetched, so the linguist reads it when it is
        // built.
        UserDefaults::standard().setObject(QStringLiteral("UserLinguisticPreferences"),
                                           QVariantMap{{QStringLiteral("L1"), QString::fromUtf8(c.savedL1)},
                                                       {QStringLiteral("L2"), QString::fromUtf8(c.savedL2)}});
        KLLinguist* linguist = KLLinguist::sharedInstance();
        EXPECT_EQ(linguist->l1()->code(), QString::fromUtf8(c.l1)) << c.savedL1 << c.savedL2;
        EXPECT_EQ(linguist->l2()->code(), QString::fromUtf8(c.l2)) << c.savedL1 << c.savedL2;
        // A repaired pair is written back, so the lost code does not stay in the settings.
        EXPECT_EQ(savedPair().value(QStringLiteral("L1")).toString(), QString::fromUtf8(c.l1));
        EXPECT_EQ(savedPair().value(QStringLiteral("L2")).toString(), QString::fromUtf8(c.l2));
    }
}

TEST_F(KLLinguistPairTest, SettersSaveAtOnceAndNotifyKeyPathsThroughTheLanguage)
{
    KLLinguist* linguist = KLLinguist::sharedInstance();
    KLLanguage* german = linguist->languageForCode(QStringLiteral("de_DE"));
    // The default second language is the starting point; the observers below see it as the old
    // value.
    KLLanguage* spanish = linguist->l2();
    ASSERT_EQ(spanish->code(), QStringLiteral("es_ES"));
    QStringList seen;
    // The observers are registered against this object.
    QObject owner;
    linguist->addObserver(QStringLiteral("l2.coreName"), &owner,
                          [&](const QString& key, const QVariant& o, const QVariant& n) {
                              seen << key + QLatin1Char(':') + o.toString() + QLatin1String("->") + n.toString();
                              // The new value is already saved when observers run.
                              EXPECT_EQ(savedPair().value(QStringLiteral("L2")).toString(), linguist->l2()->code());
                          });
    // Registered second, yet its entries come first in seen, so the order of notifications follows
    // the key path and not the order of registration.
    linguist->addObserver(QStringLiteral("l2"), &owner, [&](const QString& key, const QVariant& o, const QVariant& n) {
        seen << key + QLatin1Char(':') + o.value<KLLanguage*>()->code() + QLatin1String("->")
                    + n.value<KLLanguage*>()->code();
    });
    linguist->setL2(german);
    linguist->setL2(german);  // unchanged, still notified
    linguist->setL2(nullptr); // nothing
    linguist->setL1(spanish); // other side: no l2 observer runs
    // The language itself first, then the paths through it.
    EXPECT_EQ(seen, (QStringList{"l2:es_ES->de_DE", "l2.coreName:Spanish->German", "l2:de_DE->de_DE",
                                 "l2.coreName:German->German"}));
    // Setting l1 to the current second language is stored as it is: L1 es_ES beside L2 de_DE. The
    // null setter left L2 at de_DE.
    EXPECT_EQ(savedPair(), (QVariantMap{{QStringLiteral("L1"), QStringLiteral("es_ES")},
                                        {QStringLiteral("L2"), QStringLiteral("de_DE")}}));
}

TEST_F(KLLinguistPairTest, RecentLanguagesPutThePairInFrontAndKeepFive)
{
    UserDefaults::standard().setObject(QStringLiteral("recentLanguages"), QStringList{"de_DE", "fr_FR"});
    UserDefaults::standard().setObject(
        QStringLiteral("UserLinguisticPreferences"),
        QVariantMap{{QStringLiteral("L1"), QStringLiteral("en_GB")}, {QStringLiteral("L2"), QStringLiteral("de_DE")}});
    KLLinguist* linguist = KLLinguist::sharedInstance();
    // The stored list de_DE, fr_FR with the pair en_GB and de_DE gives de_DE, en_GB, fr_FR: both
    // languages of the pair are at the front, with no duplicate.
    EXPECT_EQ(linguist->recentLanguages(), (QStringList{"de_DE", "en_GB", "fr_FR"}));
    EXPECT_EQ(UserDefaults::standard().stringArrayForKey(QStringLiteral("recentLanguages")),
              (QStringList{"de_DE", "en_GB", "fr_FR"}));

    // Traced from it_IT, de_DE, en_GB, fr_FR: ja_JP goes to the front, en_GB moves up rather than
    // repeating, then ko_KR pushes fr_FR past the limit of five. The null addition changes
    // nothing.
    for (const char* code : {"it_IT", "ja_JP", "en_GB", "ko_KR"})
        linguist->addRecentLanguage(linguist->languageForCode(QLatin1String(code)));
    linguist->addRecentLanguage(nullptr);
    EXPECT_EQ(UserDefaults::standard().stringArrayForKey(QStringLiteral("recentLanguages")),
              (QStringList{"ko_KR", "en_GB", "ja_JP", "it_IT", "de_DE"}));

    // An addition before the list was ever read in this process keeps what was stored.
    KLLinguist::resetForTesting();
    // Adding fr_FR to the stored ko_KR, en_GB, ja_JP, it_IT, de_DE gives fr_FR, ko_KR, en_GB,
    // ja_JP, it_IT: the oldest entry falls off.
    KLLinguist::sharedInstance()->addRecentLanguage(
        KLLinguist::sharedInstance()->languageForCode(QStringLiteral("fr_FR")));
    EXPECT_EQ(UserDefaults::standard().stringArrayForKey(QStringLiteral("recentLanguages")),
              (QStringList{"fr_FR", "ko_KR", "en_GB", "ja_JP", "it_IT"}));
}

TEST_F(KLLinguistPairTest, DetectsTheLanguageOfAText)
{
    const struct {
        const char* text;
        const char* code;
    } cases[] = {
        {"Bonjour tout le monde, je voudrais réserver une chambre pour deux nuits s'il vous plaît.", "fr_FR"},
        {"Guten Morgen, ich möchte bitte ein Zimmer für zwei Nächte reservieren.\nVielen Dank!", "de_DE"},
        {"Buenos días, quisiera reservar una habitación para dos noches, por favor.", "es_ES"},
        {"我想预订一个房间，住两个晚上，谢谢你的帮助。这里的天气很好。", "cn_MA"},
        {"שלום, אני רוצה להזמין חדר לשני לילות בבקשה, תודה רבה לכם", "he_IL"},
        {"", ""},
        // Texts whose language cannot be told give nothing, not a guess of English.
        {"12345", ""},
        {"!!!", ""},
        {"Hola", ""},
        {"Danke", ""},
        {"ok", ""},
        {"3.14 + 2 = 5.14", ""},
        {"Where is the railway station, please?", "en_US"},
    };
    // Only whole sentences are detected. Single words, digits, punctuation and formulas give
    // nullptr, and English text comes out as en_US rather than en_GB.
    KLLinguist* linguist = KLLinguist::sharedInstance();
    for (const auto& c : cases) {
        KLLanguage* detected = linguist->detectLanguageForString(QString::fromUtf8(c.text));
        EXPECT_EQ(detected ? detected->code() : QString(), QString::fromUtf8(c.code)) << c.text;
    }
}

}
