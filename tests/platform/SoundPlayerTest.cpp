#include "platform/audio/SoundPlayer.h"
#include "platform/audio/MediaBackend.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTest>

namespace {

class SoundPlayerTest : public AppTest {};

// Run by CTest a second time with GStreamer's plugin folders and registry pointed at empty places, as on a machine
// without its plugins: then nothing plays, one line says why, and the app stays up. First in this file, so that
// it is the first to play in that run.
TEST_F(SoundPlayerTest, WithoutAUsableMediaBackendNothingPlaysAndOneLineSaysWhy)
{
    const bool backendExpected = !qEnvironmentVariableIsSet("DRAGOMAN_EXPECT_NO_MEDIA_BACKEND");
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) { lines << message; });
    std::unique_ptr<SoundPlayer> player =
        SoundPlayer::withBundleSound(QStringLiteral("buttonPress"), QStringLiteral("mp3"));
    ASSERT_NE(player, nullptr);
    for (int press = 0; press < 3; ++press)
        player->play();
    QTest::qWait(100);
    player.reset();
    qInstallMessageHandler(previous);

    EXPECT_EQ(MediaBackend::canPlaySounds(), backendExpected);
    if (!backendExpected)
        EXPECT_EQ(lines.filter(QStringLiteral("sounds are off")).size(), 1)
            << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SoundPlayerTest, TheButtonSoundIsFoundInTheBundleAndPlaysWithoutAnAudioDevice)
{
    std::unique_ptr<SoundPlayer> player =
        SoundPlayer::withBundleSound(QStringLiteral("buttonPress"), QStringLiteral("mp3"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(QFileInfo(player->filePath()).fileName(), QStringLiteral("buttonPress.mp3"));
    EXPECT_GT(QFileInfo(player->filePath()).size(), 0);
    EXPECT_FALSE(player->hasStarted()); // nothing plays before it is asked
    player->play();
    EXPECT_TRUE(player->hasStarted());
    player->play(); // pressed again while it may still play
    QTest::qWait(200);
    player.reset(); // ends while it may still play
}

TEST_F(SoundPlayerTest, ASoundTheBundleLacksGivesNoPlayer)
{
    for (const auto& [name, type] :
         std::initializer_list<std::pair<const char*, const char*>>{{"missing", "mp3"},
                                                                    {"buttonPress", "wav"},
                                                                    {"", "mp3"},
                                                                    {"../sounds/buttonPress", "mp3"},
                                                                    {".hidden", "mp3"},
                                                                    {"buttonPress", ""}}) {
        SCOPED_TRACE(std::string(name) + "." + type);
        EXPECT_EQ(SoundPlayer::withBundleSound(QLatin1String(name), QLatin1String(type)), nullptr);
    }
}

TEST_F(SoundPlayerTest, ASoundFileThatCannotBeDecodedPlaysNothingAndDoesNotCrash)
{
    useBundle(makeBundle({{QStringLiteral("sounds/buttonPress.mp3"), QByteArray("not an mp3 at all")}}, false));
    std::unique_ptr<SoundPlayer> player =
        SoundPlayer::withBundleSound(QStringLiteral("buttonPress"), QStringLiteral("mp3"));
    ASSERT_NE(player, nullptr);
    player->play();
    QTest::qWait(300); // the decoder's failure arrives and is only logged
    player->play();
    QTest::qWait(100);
}

} // namespace
