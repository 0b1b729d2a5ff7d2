#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QFile>

namespace {

class UserDefaultsTest : public AppTest {
protected:
    // Writes a settings file by hand, as a user or an older version might have left it, and reopens the store.
    void reopenWith(const QByteArray& ini)
    {
        const QString path = tempPath(QStringLiteral("hand.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        UserDefaults::resetForTesting(path);
    }
};

TEST_F(UserDefaultsTest, UnsetKeysReadAsZeroFalseAndEmpty)
{
    UserDefaults& d = UserDefaults::standard();
    EXPECT_FALSE(d.hasKey(QStringLiteral("soundEffects")));
    EXPECT_FALSE(d.boolForKey(QStringLiteral("soundEffects")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("detectEndOfSpeech")), 0);
    EXPECT_EQ(d.doubleForKey(QStringLiteral("voiceVolume")), 0.0);
    EXPECT_TRUE(d.stringForKey(QStringLiteral("boldText")).isEmpty());
    EXPECT_TRUE(d.dictionaryForKey(QStringLiteral("UserLinguisticPreferences")).isEmpty());
    EXPECT_TRUE(d.arrayForKey(QStringLiteral("recentLanguages")).isEmpty());
}

TEST_F(UserDefaultsTest, ValuesSurviveReopeningTheFile)
{
    UserDefaults& d = UserDefaults::standard();
    d.setBool(QStringLiteral("soundEffects"), true);
    d.setInteger(QStringLiteral("detectEndOfSpeech"), 3);
    d.setDouble(QStringLiteral("TTSSpeed"), 0.35);
    d.setObject(
        QStringLiteral("UserLinguisticPreferences"),
        QVariantMap{{QStringLiteral("L1"), QStringLiteral("en_GB")}, {QStringLiteral("L2"), QStringLiteral("es_ES")}});
    d.setObject(QStringLiteral("recentLanguages"), QStringList{QStringLiteral("fr_FR")});
    d.setObject(QStringLiteral("two"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    d.synchronize();
    UserDefaults::resetForTesting(d.filePath());

    UserDefaults& again = UserDefaults::standard();
    EXPECT_TRUE(again.boolForKey(QStringLiteral("soundEffects")));
    EXPECT_EQ(again.integerForKey(QStringLiteral("detectEndOfSpeech")), 3);
    EXPECT_DOUBLE_EQ(again.doubleForKey(QStringLiteral("TTSSpeed")), 0.35);
    EXPECT_EQ(
        again.dictionaryForKey(QStringLiteral("UserLinguisticPreferences")).value(QStringLiteral("L2")).toString(),
        QStringLiteral("es_ES"));
    // One-element lists come back as lists, not as a bare string.
    EXPECT_EQ(again.stringArrayForKey(QStringLiteral("recentLanguages")), QStringList{QStringLiteral("fr_FR")});
    EXPECT_EQ(again.stringArrayForKey(QStringLiteral("two")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(UserDefaultsTest, WrongTypedValuesReadAsUnset)
{
    reopenWith("[General]\nsoundEffects=maybe\ndetectEndOfSpeech=three\nvoiceVolume=loud\nfontSize=18.5\n"
               "boldText=true\nUserLinguisticPreferences=en_GB\n");
    UserDefaults& d = UserDefaults::standard();
    EXPECT_FALSE(d.boolForKey(QStringLiteral("soundEffects")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("detectEndOfSpeech")), 0);
    EXPECT_EQ(d.doubleForKey(QStringLiteral("voiceVolume")), 0.0);
    EXPECT_DOUBLE_EQ(d.doubleForKey(QStringLiteral("fontSize")), 18.5);
    EXPECT_TRUE(d.dictionaryForKey(QStringLiteral("UserLinguisticPreferences")).isEmpty());
    EXPECT_EQ(d.stringForKey(QStringLiteral("boldText")), QStringLiteral("true"));
}

} // namespace
