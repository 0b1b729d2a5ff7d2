#include "ListeningFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/ui/Animations.h"
#include "platform/ui/NoticeBar.h"
#include "services/KLRecognizer.h"
#include "services/KLTranslator.h"

#include <QTest>

namespace {

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }
QString text1() { return pair()->text1().value_or(QStringLiteral("<absent>")); }

// listen → recording began → recording finished → result, per edition: what the user sees at each moment and
// where the recognised text goes.
TEST_F(ListeningTest, ADictationRunsItsCourseOnTheScreenPerEdition)
{
    struct Case {
        const char* edition;
        QStringList trace;
        const char* shownText; // in the main scene's source view, or null when the edition opens the editing scene
        const char* text1;     // of the current pair afterwards
        bool opensEditingScene;
        QStringList translated;
    };
    const QString connecting = localized("Connecting");
    const QString listening = localized("Listening");
    const QString processing = localized("Processing");
    const QString start = localized("Start");
    auto line = [](const QString& moment, const QString& notice, const char* stop, const char* image,
                   const QString& title = {}) {
        return QStringLiteral("%1 notice=%2 stop=%3 image=%4 title=%5")
            .arg(moment, notice, QLatin1String(stop), QLatin1String(image), title);
    };
    const std::vector<Case> cases{
        {"DM",
         {line("listen", connecting, "shown", ""), line("began", listening, "shown", "StopRecording"),
          line("finished", processing, "hidden", "StartRecording"), line("result", "", "hidden", "StartRecording")},
         "good morning",
         "",
         false,
         {}},
        {"ZE",
         {line("listen", connecting, "shown", ""), line("began", listening, "shown", "StopRecording"),
          line("finished", processing, "hidden", "StartRecording"), line("result", "", "hidden", "StartRecording")},
         "good morning",
         "good morning",
         false,
         {}},
        {"HN",
         {line("listen", "", "shown", ""), line("began", "", "shown", "StopRecording"),
          line("finished", "", "hidden", "StartRecording"), line("result", "", "hidden", "StartRecording")},
         "good morning",
         "good morning",
         false,
         {}},
        {"YD",
         {line("listen", "", "shown", "", connecting), line("began", "", "shown", "StopRecording", listening),
          line("finished", "", "hidden", "StartRecording", processing),
          line("result", "", "hidden", "StartRecording", start)},
         nullptr,
         "good morning",
         true,
         {}},
        {"JW",
         {line("listen", "", "shown", ""), line("began", "", "shown", "StopRecording"),
          line("finished", "", "hidden", "StartRecording"), line("result", "", "hidden", "StartRecording")},
         nullptr,
         "good morning",
         true,
         {}},
        {"GZ",
         {line("listen", "", "shown", ""), line("began", "", "shown", "StopRecording", "I'm lisning"),
          line("finished", "", "hidden", "StartRecording", "I'm lisning"),
          line("result", "", "hidden", "StartRecording", "I'm lisning")},
         nullptr,
         "good morning",
         true,
         {"good morning"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        useEditionWithSpeech(QString::fromLatin1(c.edition));
        const int sentBefore = int(service->requests().size());
        const int heardBefore = int(recognition->requests().size());
        ListeningScreen* screen = showListeningScreen();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(dictate(screen));
        EXPECT_EQ(screen->trace, c.trace);
        if (c.shownText)
            EXPECT_EQ(screen->txtL1()->toPlainText(), QLatin1String(c.shownText));
        EXPECT_EQ(text1(), QLatin1String(c.text1));
        EXPECT_EQ(screen->presentedViewController() != nullptr, c.opensEditingScene);
        EXPECT_TRUE(takeAlerts(screen).isEmpty());
        if (!c.translated.isEmpty())
            ASSERT_TRUE(service->waitForRequests(sentBefore + int(c.translated.size())));
        EXPECT_EQ(sentTexts().mid(sentBefore), c.translated);
        EXPECT_EQ(recognition->requests().size(), heardBefore + 1);
        m_windows.clear();
        QTest::qWait(10);
    }
}

}
