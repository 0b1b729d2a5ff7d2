#include "Eventually.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NoticeBar.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

namespace {

class UiAlertTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        m_window->show();
    }
    void TearDown() override
    {
        m_window.reset();
        AppTest::TearDown();
    }
    static QAbstractButton* buttonTitled(QMessageBox* box, const QString& title)
    {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == title)
                return button;
        return nullptr;
    }
    std::unique_ptr<QWidget> m_window;
};

TEST_F(UiAlertTest, ShowsAtOnceWithoutBlockingAndAnswersWithTheButtonIndex)
{
    const struct {
        const char* press; // a button title, or "Escape" or "Return"
        int expected;
    } cases[] = {{"Cancel", 0}, {"OK", 1}, {"Later", 2}, {"Escape", 0}, {"Return", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        QList<int> answers;
        bool loopRan = false;
        QTimer::singleShot(0, [&] { loopRan = true; });
        QPointer<QMessageBox> box = Alert::show(
            m_window.get(), QStringLiteral("Clear"), QStringLiteral("Clear the text?"), QStringLiteral("Cancel"),
            {QStringLiteral("OK"), QStringLiteral("Later")}, [&](int index) { answers << index; });
        // The call has returned with the alert showing: nothing waited for an answer.
        ASSERT_FALSE(box.isNull());
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(answers.isEmpty());
        EXPECT_EQ(box->text(), QStringLiteral("Clear"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("Clear the text?"));
        EXPECT_EQ(box->buttons().size(), 3);
        EXPECT_EVENTUALLY(loopRan, 30000); // the event loop keeps running under the alert
        if (QLatin1String(c.press) == QLatin1String("Escape"))
            QTest::keyClick(box.data(), Qt::Key_Escape);
        else if (QLatin1String(c.press) == QLatin1String("Return"))
            // Where the user's key goes: the button that has the focus.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box.data(), Qt::Key_Return);
        else
            buttonTitled(box, QLatin1String(c.press))->click();
        EXPECT_EQ(answers, QList<int>{c.expected});
        EXPECT_EVENTUALLY(box.isNull(), 30000); // an answered alert deletes itself
    }
}

TEST_F(UiAlertTest, AnInformationAlertHasOneButtonAndMayHaveNoTitleOrCallback)
{
    QPointer<QMessageBox> box =
        Alert::show(m_window.get(), QString(), QStringLiteral("Please try again"), QStringLiteral("OK"));
    ASSERT_FALSE(box.isNull());
    EXPECT_EQ(box->text(), QStringLiteral("Please try again"));
    EXPECT_TRUE(box->informativeText().isEmpty());
    EXPECT_TRUE(box->windowTitle().isEmpty());
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->textFormat(), Qt::PlainText); // an error text is shown as it is, never as markup
    QTest::keyClick(box.data(), Qt::Key_Escape);
    EXPECT_EVENTUALLY(box.isNull(), 30000);

    // Without a parent window as well.
    QPointer<QMessageBox> loose =
        Alert::show(nullptr, QStringLiteral("Error"), QStringLiteral("<b>no</b>"), QStringLiteral("OK"));
    ASSERT_FALSE(loose.isNull());
    EXPECT_TRUE(loose->isVisible());
    loose->buttons().front()->click();
    EXPECT_EVENTUALLY(loose.isNull(), 30000);
}

// An alert is as wide as its text needs, up to a width that reads well, wraps beyond it and shows all of it; its
// text starts at the alert's margin, with no room kept for an icon.
TEST_F(UiAlertTest, AnAlertIsSizedToItsText)
{
    const QString longText = QStringLiteral("The translation service answered with something that could not be read. "
                                            "Please try again in a moment, or check the service's address.");
    const struct {
        const char* what;
        QString title;
        QString message;
    } cases[] = {
        {"title and short message", QStringLiteral("Error"), QStringLiteral("No Internet connection.")},
        {"title and long message", QStringLiteral("Error"), longText},
        {"message alone", QString(), QStringLiteral("Sorry, nothing was recognised. Please try again.")},
        {"a few words", QStringLiteral("Error"), QStringLiteral("x")},
    };
    int shortWidth = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QMessageBox> box = Alert::show(m_window.get(), c.title, c.message, QStringLiteral("OK"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.data(), 30000));
        const QMargins margins = box->layout()->contentsMargins();
        const auto labels = box->findChildren<QLabel*>();
        int shown = 0;
        for (QLabel* label : labels) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            ++shown;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_EQ(label->x(), margins.left()) << "text starts at the margin";
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "all of the text shows";
        }
        EXPECT_EQ(shown, c.title.isEmpty() ? 1 : 2);
        EXPECT_GE(box->width(), 220 + margins.left() + margins.right());
        EXPECT_LE(box->width(), 360 + margins.left() + margins.right());
        if (c.message == longText)
            EXPECT_GT(box->width(), shortWidth) << "a long text takes the wider alert";
        else if (shortWidth == 0)
            shortWidth = box->width();
        box->buttons().front()->click();
        EXPECT_EVENTUALLY(box.isNull(), 30000);
    }
}

class UiNoticeTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_window = std::make_unique<QWidget>();
        m_window->resize(420, 300);
        m_window->show();
        NoticeBar::shared().setHost(m_window.get());
    }
    void TearDown() override
    {
        m_window.reset();
        AppTest::TearDown();
    }
    std::unique_ptr<QWidget> m_window;
};

TEST_F(UiNoticeTest, NamedStylesStartFromTheDefaultAndReplaceOneAnother)
{
    NoticeBar& bar = NoticeBar::shared();
    const NoticeStyle fallback = NoticeBar::defaultStyle();
    EXPECT_EQ(fallback.barColor, QColor(Qt::white));
    EXPECT_EQ(fallback.font.pointSizeF(), 12.0);
    EXPECT_EQ(fallback.entrance, NoticeStyle::Entrance::SlideDown);

    NoticeStyle seen;
    bar.registerStyle(QStringLiteral("whiteOnGreen"), [&](NoticeStyle style) {
        seen = style;
        style.barColor = QColor::fromRgbF(0, 1, 0);
        style.textColor = Qt::white;
        style.textOffset = 1.0;
        style.entrance = NoticeStyle::Entrance::Bounce;
        return style;
    });
    EXPECT_EQ(seen.barColor, fallback.barColor); // the preparation gets a copy of the default
    EXPECT_TRUE(bar.hasStyle(QStringLiteral("whiteOnGreen")));
    EXPECT_EQ(bar.style(QStringLiteral("whiteOnGreen")).name, QStringLiteral("whiteOnGreen"));
    EXPECT_EQ(bar.style(QStringLiteral("whiteOnGreen")).entrance, NoticeStyle::Entrance::Bounce);

    // A new registration starts again from the default, not from the older style.
    bar.registerStyle(QStringLiteral("whiteOnGreen"), [](NoticeStyle style) {
        style.textColor = Qt::white;
        return style;
    });
    EXPECT_EQ(bar.style(QStringLiteral("whiteOnGreen")).barColor, fallback.barColor);
    EXPECT_EQ(bar.style(QStringLiteral("whiteOnGreen")).entrance, NoticeStyle::Entrance::SlideDown);

    // A name never registered shows in the default style.
    EXPECT_FALSE(bar.hasStyle(QStringLiteral("SBStyle2")));
    bar.showNotice(QStringLiteral("Done"), QStringLiteral("SBStyle2"));
    EXPECT_EQ(bar.currentStyle().barColor, fallback.barColor);
    EXPECT_TRUE(bar.currentStyle().name.isEmpty());
}

TEST_F(UiNoticeTest, ANoticeSlidesInStaysUntilReplacedOrDismissedAndThenLeaves)
{
    NoticeBar& bar = NoticeBar::shared();
    bar.registerStyle(QStringLiteral("orange"), [](NoticeStyle style) {
        style.barColor = QColor::fromRgbF(1, 0.5, 0);
        style.entrance = NoticeStyle::Entrance::Bounce;
        return style;
    });
    bar.showNotice(QStringLiteral("Connecting"));
    QLabel* label = bar.barWidget();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), m_window.get());
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->width(), m_window->width());
    EXPECT_EVENTUALLY(label->y() == 0, 20000); // slid down into place
    // No timer of its own, so no moment to wait past: a short settle once it is in place shows it stays.
    QTest::qWait(300);
    EXPECT_TRUE(bar.isShowing());
    EXPECT_EQ(bar.text(), QStringLiteral("Connecting"));

    bar.showNotice(QStringLiteral("Listening"), QStringLiteral("orange")); // only one at a time: replaced in place
    EXPECT_EQ(bar.barWidget(), label);
    EXPECT_EQ(label->text(), QStringLiteral("Listening"));
    EXPECT_EQ(bar.currentStyle().name, QStringLiteral("orange"));
    EXPECT_TRUE(label->styleSheet().contains(QColor::fromRgbF(1, 0.5, 0).name(QColor::HexArgb)));

    bar.dismiss();
    EXPECT_FALSE(bar.isShowing());
    EXPECT_TRUE(bar.text().isEmpty());
    EXPECT_EVENTUALLY(!label->isVisible(), 20000);
    bar.dismiss(); // nothing shows: nothing happens
    EXPECT_FALSE(bar.isShowing());
}

TEST_F(UiNoticeTest, ATimedNoticeDismissesItselfAndANewNoticeCancelsTheTimer)
{
    NoticeBar& bar = NoticeBar::shared();
    QElapsedTimer shown;
    shown.start();
    bar.showNotice(QStringLiteral("Done"), QStringLiteral("SBStyle2"), 0.3);
    EXPECT_TRUE(bar.isShowing());
    // Gone once its time is up, not before: a busy machine may only be late.
    EXPECT_EVENTUALLY(!bar.isShowing(), 20000);
    EXPECT_GE(shown.elapsed(), 290);
    EXPECT_EVENTUALLY(!bar.barWidget()->isVisible(), 20000);

    // A notice without a timer that replaces a timed one stays. A timer set after the replaced one's, and for
    // longer, runs out after it would have.
    bar.showNotice(QStringLiteral("Done"), QString(), 0.2);
    bar.showNotice(QStringLiteral("Processing"));
    bool pastTheReplacedTime = false;
    QTimer::singleShot(400, Qt::PreciseTimer, [&pastTheReplacedTime] { pastTheReplacedTime = true; });
    EXPECT_EVENTUALLY(pastTheReplacedTime, 30000);
    EXPECT_TRUE(bar.isShowing());
    EXPECT_EQ(bar.text(), QStringLiteral("Processing"));

    // A notice shown while the last one still slides out comes back in and stays.
    bar.dismiss();
    bar.showNotice(QStringLiteral("Listening"));
    // The slide out under way began first and is the shorter: once no slide is left, it would have ended too.
    EXPECT_EVENTUALLY(bar.barWidget()->y() == 0 && bar.barWidget()->findChildren<QVariantAnimation*>().isEmpty(),
                      30000);
    EXPECT_TRUE(bar.barWidget()->isVisible());
    EXPECT_EQ(bar.barWidget()->y(), 0);
}

// The bar is as tall as its text at its style's font, and the window's content gives up that strip while it shows.
TEST_F(UiNoticeTest, ABarFitsItsFontAndMovesTheWindowsContentDownWhileItShows)
{
    NoticeBar& bar = NoticeBar::shared();
    for (const double points : {12.0, 30.0}) {
        SCOPED_TRACE(points);
        bar.registerStyle(QStringLiteral("sized"), [points](NoticeStyle style) {
            style.font.setPointSizeF(points);
            return style;
        });
        bar.showNotice(QStringLiteral("Listening gjpqy"), QStringLiteral("sized"));
        QLabel* label = bar.barWidget();
        ASSERT_NE(label, nullptr);
        EXPECT_EVENTUALLY(label->y() == 0 && m_window->contentsMargins().top() == label->height(), 30000);
        const QFontMetrics metrics(label->font());
        EXPECT_EQ(label->font().pointSizeF(), points);
        EXPECT_GE(label->contentsRect().height(), metrics.height());
        EXPECT_GE(label->height(), metrics.height() + 4);

        bar.dismiss();
        EXPECT_EVENTUALLY(!label->isVisible(), 30000);
        EXPECT_EQ(m_window->contentsMargins(), QMargins()) << "the strip is given back";
    }
}

TEST_F(UiNoticeTest, WithoutAnyWindowANoticeIsStillKeptAndEndsCleanly)
{
    NoticeBar::resetForTesting();
    m_window.reset();
    NoticeBar& bar = NoticeBar::shared();
    bar.showNotice(QStringLiteral("Connecting"), QStringLiteral("none"), 0.1);
    EXPECT_TRUE(bar.isShowing());
    EXPECT_EQ(bar.barWidget(), nullptr);
    EXPECT_EVENTUALLY(!bar.isShowing(), 30000);

    // The window it showed in goes away: the bar goes with it.
    auto window = std::make_unique<QWidget>();
    window->show();
    bar.setHost(window.get());
    bar.showNotice(QStringLiteral("Listening"));
    ASSERT_NE(bar.barWidget(), nullptr);
    window.reset();
    EXPECT_EQ(bar.barWidget(), nullptr);
    bar.dismiss();
    bar.showNotice(QStringLiteral("Again"));
}

} // namespace
