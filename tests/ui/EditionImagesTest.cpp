#include "ScreenFixture.h"

#include "config/EditionTraits.h"
#include "model/KLLinguist.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/PropertyList.h"
#include "platform/speech/SpeechUtterance.h"
#include "platform/ui/Images.h"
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
        // An edition that names the language bar's flags by its own code lacks the two flags shown as well.
        QStringList lacking = roles;
        if (EditionTraits::current().flagImagesUseEditionCode) {
            const KLNode* pair = KLNodeManager::sharedInstance()->node();
            lacking << pair->codeL1() << pair->codeL2();
        }
        if (code == QLatin1String("DM")) {
            EXPECT_TRUE(g_missing.isEmpty()) << g_missing.firstKey().toStdString();
        } else {
            EXPECT_EQ(g_missing.size(), lacking.size());
            for (const QString& role : lacking)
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

// The language bar of the main screen names its flags by the edition's project prefix; an edition without flags of
// its own shows the shipped ones there too, on both sides, each the flag of its own language.
TEST_F(EditionImagesTest, TheLanguageBarsFlagsFallBackToTheShippedOnes)
{
    g_previous = qInstallMessageHandler(countMissingImages);
    const auto flagPicture = [](const QIcon& icon) { return icon.pixmap(QSize(40, 30)).toImage(); };
    for (const char* edition : {"DM", "GZ", "JW", "QX"}) {
        SCOPED_TRACE(edition);
        const QString code = QLatin1String(edition);
        // Each edition's own configuration names its images by its own code.
        const PropertyList::Result read =
            PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/Dragoman.plist"));
        QVariantMap config = read.value ? read.value->toMap() : QVariantMap();
        config.insert(QStringLiteral("BaseProjectPrefix"), code);
        config.insert(QStringLiteral("ProjectPrefix"), code);
        useEdition(code, {{QStringLiteral("Dragoman.plist"), PropertyList::toXml(config)}});
        KLLinguist* linguist = KLLinguist::sharedInstance();
        linguist->setL1(linguist->languageForLanguageCode(QStringLiteral("de_DE")));
        linguist->setL2(linguist->languageForLanguageCode(QStringLiteral("ja_JP")));
        setPair(QStringLiteral("de_DE"), QStringLiteral("ja_JP"));
        RecordingScreen* screen = showMain();
        ASSERT_TRUE(screen);
        screen->updateUI();
        ASSERT_TRUE(screen->btnL1Flag() && screen->btnL2Flag());
        for (const auto& [button, flag] :
             {std::pair{screen->btnL1Flag(), "DMde_DE"}, {screen->btnL2Flag(), "DMja_JP"}}) {
            SCOPED_TRACE(button->objectName().toStdString());
            ASSERT_FALSE(button->icon().isNull());
            EXPECT_EQ(flagPicture(button->icon()), flagPicture(Images::icon(QLatin1String(flag))));
        }
        m_windows.clear();
    }
    qInstallMessageHandler(g_previous);
}

}
