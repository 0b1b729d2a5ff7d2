#include "ScreenFixture.h"

#include "platform/ui/TextFitting.h"

#include <QTest>

namespace {

using TextFittingOnScreenTest = ScreenTest;

// The scene sizes these captions in pixels through its style sheet; they still shrink to fit, and a refresh
// does not pile up another fitter on them each time.
TEST_F(TextFittingOnScreenTest, StyleSheetSizedCaptionsShrinkToFitAndAreFittedOnce)
{
    RecordingScreen* main = showMain();
    ASSERT_TRUE(main);
    QAbstractButton* name = main->btnL1Name();
    for (QWidget* widget : std::initializer_list<QWidget*>{name, main->btnTranslate(), main->lblSpeak()}) {
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_TRUE(TextFitting::adjustsFontSizeToFitWidth(widget));
        const qsizetype children = widget->children().size();
        for (int i = 0; i < 3; ++i)
            main->updateUI();
        EXPECT_EQ(widget->children().size(), children);
    }

    // The caption is fitted as the button takes its new width, which the scene's layout gives it a moment later.
    const auto resizedTo = [name](int width) {
        name->setFixedWidth(width);
        return QTest::qWaitFor([name, width] { return name->width() == width; }, 30000);
    };
    name->setText(QStringLiteral("A language name far too long for its button"));
    ASSERT_TRUE(resizedTo(2000));
    const int designed = QFontInfo(name->font()).pixelSize();
    EXPECT_EQ(designed, 17); // the scene's size
    ASSERT_TRUE(resizedTo(120));
    const int narrow = QFontInfo(name->font()).pixelSize();
    EXPECT_LT(narrow, designed);
    EXPECT_GE(narrow, designed / 2);
    ASSERT_TRUE(resizedTo(2000));
    EXPECT_EQ(QFontInfo(name->font()).pixelSize(), designed);
}

}
