#include "TranslatingFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"

#include <QTest>

namespace {

KLNode* pair() { return KLNodeManager::sharedInstance()->node(); }

// The main road: type, translate, see the translation, edit the source in the editing scene, translate again.
TEST_F(TranslatingTest, TypeTranslateEditAndTranslateAgain)
{
    useEditionWithService(QStringLiteral("DM"));
    KLViewController* main = showMainScreen();
    ASSERT_TRUE(main);
    main->txtL1()->setFocus();
    QTest::keyClicks(main->txtL1(), QStringLiteral("Good morning "));
    QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([main] { return main->txtL2()->toPlainText() == QStringLiteral("es:Good morning"); }));
    EXPECT_EQ(pair()->text1(), QStringLiteral("Good morning"));
    EXPECT_EQ(pair()->text2(), QStringLiteral("es:Good morning"));
    EXPECT_EQ(sentTexts(), QStringList{QStringLiteral("Good morning")});
    // The translation comes into view with its expansion, then the source fades back in.
    ASSERT_TRUE(waitFor([main] { return !main->txtL2()->isHidden() && !main->txtL1()->isHidden(); }, 8000));

    KLViewController* second = openEditingScene(main, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->txtL1()->toPlainText(), QStringLiteral("Good morning"));
    second->txtL1()->selectAll();
    QTest::keyClicks(second->txtL1(), QStringLiteral("Good evening"));
    QPointer<QWidget> secondView(second->view());
    QTest::mouseClick(second->btnDone(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !secondView; }));
    EXPECT_EQ(pair()->text1(), QStringLiteral("Good evening"));
    ASSERT_TRUE(waitFor([main] { return main->txtL2()->toPlainText() == QStringLiteral("es:Good evening"); }));
    EXPECT_EQ(pair()->text2(), QStringLiteral("es:Good evening"));
    EXPECT_EQ(sentTexts().size(), 2);
}

}
