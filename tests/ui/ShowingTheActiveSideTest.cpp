// Showing the active side in the editions that flip between the texts or open the editing scene for it.
#include "FlippingScene.h"
#include "TranslatingFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/ui/SegmentedControl.h"
#include "services/KLTranslator.h"

#include <QTest>

namespace {

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }

const QByteArray kFlippingScene = flippingScene("btnListenInAccessory");

// JW and YD: side 2 shows the translation with translate and accessory listen off and the target name shown;
// side 1 gives the source back; the switcher stays visible once shown.
TEST_F(TranslatingTest, JWAndYDFlipBetweenTheSidesWithTheSwitcher)
{
    for (const char* edition : {"JW", "YD"}) {
        SCOPED_TRACE(edition);
        useEditionWithService(QString::fromLatin1(edition));
        // Replace the main scene of both idioms after the edition's bundle is in place.
        useEdition(QString::fromLatin1(edition),
                   {{QStringLiteral("storyboards/Dragoman/Main.ui"), kFlippingScene},
                    {QStringLiteral("storyboards/Dragoman/Main~pad.ui"), kFlippingScene}});
        KLViewController* screen = showMainScreen();
        ASSERT_TRUE(screen);
        SegmentedControl* switcher = screen->languageSwitcher();
        ASSERT_TRUE(switcher);
        setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hello"), QStringLiteral("Hola"));

        screen->switchToL2();
        EXPECT_EQ(pair()->activeComponent(), 2);
        EXPECT_FALSE(switcher->isHidden());
        EXPECT_EQ(switcher->selectedSegmentIndex(), 1);
        EXPECT_EQ(screen->activeTextView(), screen->txtL2());
        EXPECT_TRUE(screen->txtL1()->isHidden());
        EXPECT_FALSE(screen->txtL2()->isHidden());
        EXPECT_FALSE(screen->btnTranslate()->isEnabled());
        EXPECT_FALSE(screen->btnL2Name()->isHidden());

        switcher->findChild<QAbstractButton*>(QStringLiteral("segment0"))->click();
        EXPECT_EQ(pair()->activeComponent(), 1);
        EXPECT_EQ(screen->activeTextView(), screen->txtL1());
        EXPECT_FALSE(screen->txtL1()->isHidden());
        EXPECT_TRUE(screen->txtL2()->isHidden());
        EXPECT_TRUE(screen->btnTranslate()->isEnabled());
        EXPECT_TRUE(screen->btnL2Name()->isHidden());
        EXPECT_FALSE(switcher->isHidden());
        m_windows.clear();
    }
}

// HN and ZE: a translation makes language 2 active by opening the editing scene; closing it gives language 1.
TEST_F(TranslatingTest, HNAndZEOpenTheEditingSceneForTheTranslation)
{
    for (const char* edition : {"HN", "ZE"}) {
        SCOPED_TRACE(edition);
        useEditionWithService(QString::fromLatin1(edition));
        KLViewController* main = showMainScreen();
        ASSERT_TRUE(main);
        main->txtL1()->setPlainText(QStringLiteral("Hello"));
        QObject sender;
        main->translate(&sender);
        ASSERT_TRUE(waitFor([&] { return main->presentedViewController() != nullptr; }));
        auto* second = qobject_cast<KLViewController*>(main->presentedViewController());
        ASSERT_TRUE(second);
        EXPECT_EQ(pair()->text2(), QStringLiteral("es:Hello"));
        EXPECT_EQ(pair()->activeComponent(), 2);
        EXPECT_FALSE(KLTranslator::sharedInstance()->canPerformTranslation());

        second->txtL2()->setPlainText(QStringLiteral("Hola"));
        QPointer<QWidget> secondView(second->view());
        second->done(nullptr);
        EXPECT_EQ(pair()->text1(), QStringLiteral("Hello"));
        EXPECT_EQ(pair()->text2(), QStringLiteral("Hola"));
        EXPECT_EQ(pair()->activeComponent(), 1);
        EXPECT_TRUE(waitFor([&] { return !secondView; }));
        m_windows.clear();
    }
}

}

namespace {

// The flip turns the look the container had before the switch away: its first frame is the old side.
TEST_F(TranslatingTest, TheFlipStartsFromTheSideShownBefore)
{
    useEditionWithService(QStringLiteral("JW"));
    useEdition(QStringLiteral("JW"), {{QStringLiteral("storyboards/Dragoman/Main.ui"), kFlippingScene},
                                      {QStringLiteral("storyboards/Dragoman/Main~pad.ui"), kFlippingScene}});
    KLViewController* screen = showMainScreen();
    ASSERT_TRUE(screen);
    screen->txtL1()->setPlainText(QStringLiteral("Hello"));
    screen->txtL2()->setPlainText(QStringLiteral("Hola"));
    QWidget* container = screen->viewContainer();
    ASSERT_TRUE(container);
    const QImage before = container->grab().toImage();

    screen->switchToL2();
    auto* overlay = container->findChild<QWidget*>(QStringLiteral("FlipOverlay"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(overlay);
    overlay->hide(); // the container's own look after the switch
    const QImage after = container->grab().toImage();
    ASSERT_NE(before, after);
    EXPECT_EQ(overlay->grab().toImage().convertToFormat(before.format()), before);
}

}
