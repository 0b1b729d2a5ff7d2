#include "ScreenFixture.h"

#include "model/KLLinguist.h"
#include "platform/speech/SpeechUtterance.h"
#include "platform/ui/Storyboard.h"
#include "ui/KLLanguageTableViewController.h"
#include "ui/ScreenClasses.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMap>
#include <algorithm>

namespace {

// The warnings about missing images, counted per message.
QMap<QString, int> g_missing;
QtMessageHandler g_previous = nullptr;

void countMissingImages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("the image ")))
        ++g_missing[message];
    else if (g_previous)
        g_previous(type, context, message);
}

using EditionImagesTest = ScreenTest;

// Only the shipped edition's images ship. Another edition asks for its own images while listening and speaking;
// each one it lacks is drawn from the shipped image of the same role, and said once in the log.
TEST_F(EditionImagesTest, AnEditionsMissingImagesFallBackToTheShippedOnesWithOneWarningEach)
{
    const QStringList roles{"StartRecording", "StartRecordingSmall", "StopRecording",     "StopRecordingSmall",
                            "Play",           "StopPlaying",         "SettingsBackground"};
    g_previous = qInstallMessageHandler(countMissingImages);
    for (const char* edition : {"DM", "QX", "HN", "JW", "GZ", "WF", "PY", "YD", "ZE"}) {
        SCOPED_TRACE(edition);
        const QString code = QLatin1String(edition);
        g_missing.clear();
        useEdition(code);
        RecordingScreen* screen = showMain();
        ASSERT_TRUE(screen);

        // The screen's own requests, each twice: a dictation and an utterance, begun and ended.
        const SpeechUtterance utterance{QStringLiteral("Hola")};
        for (int round = 0; round < 2; ++round) {
            screen->recognizerDidBeginRecording(nullptr);
            screen->recognizerDidFinishRecording(nullptr);
            screen->speechSynthesizerDidStartSpeechUtterance(nullptr, utterance);
            screen->speechSynthesizerDidFinishSpeechUtterance(nullptr, utterance);
        }
        for (QAbstractButton* button : {screen->btnListen(), screen->btnListenInAccessory(), screen->btnSpeak()}) {
            if (!button)
                continue;
            SCOPED_TRACE(button->objectName().toStdString());
            const QString background = button->property("backgroundImage").toString();
            EXPECT_TRUE(!button->icon().isNull() || QFileInfo::exists(background));
            if (!background.isEmpty())
                EXPECT_TRUE(QFileInfo(background).fileName().startsWith(QLatin1String("DM")));
        }
        for (const QString& role : roles) {
            SCOPED_TRACE(role.toStdString());
            EXPECT_FALSE(screen->imageNamed(role).isNull());
        }

        // One warning per name the edition lacks, whatever the number of calls; none for the shipped edition.
        if (code == QLatin1String("DM")) {
            EXPECT_TRUE(g_missing.isEmpty()) << g_missing.firstKey().toStdString();
        } else {
            EXPECT_EQ(g_missing.size(), roles.size());
            for (const QString& role : roles)
                EXPECT_EQ(std::count_if(g_missing.keyValueBegin(), g_missing.keyValueEnd(),
                                        [&](const auto& entry) {
                                            return entry.first.contains(code + role + QLatin1Char(' '))
                                                   && entry.first.contains(QLatin1String("DM") + role)
                                                   && entry.second == 1;
                                        }),
                          1)
                    << role.toStdString();
        }
        m_windows.clear();
    }
    qInstallMessageHandler(g_previous);
}

// The language picker's flags: an edition without flags of its own, small or full-size, shows the shipped ones.
TEST_F(EditionImagesTest, ThePickersFlagsFallBackToTheShippedOnes)
{
    g_previous = qInstallMessageHandler(countMissingImages);
    for (const char* edition : {"DM", "QX", "JW", "GZ", "WF"}) {
        SCOPED_TRACE(edition);
        useEdition(QLatin1String(edition));
        auto* picker = qobject_cast<KLLanguageTableViewController*>(
            mainStoryboard()->instantiateViewControllerWithIdentifier(QStringLiteral("LanguageTable")));
        ASSERT_TRUE(picker);
        m_windows.emplace_back(picker->view());
        picker->loadViewIfNeeded();
        for (const KLLanguage* language : KLLinguist::sharedInstance()->languages()) {
            SCOPED_TRACE(language->code().toStdString());
            EXPECT_FALSE(picker->flagOf(language).isNull());
        }
        m_windows.clear();
    }
    qInstallMessageHandler(g_previous);
}

}
