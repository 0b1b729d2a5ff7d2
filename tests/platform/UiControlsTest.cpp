#include "Eventually.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Images.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextFitting.h"
#include "support/TestEnvironment.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVariantAnimation>
#include <algorithm>

namespace {

class UiControlsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
    }
    void TearDown() override
    {
        m_window.reset();
        AppTest::TearDown();
    }
    std::unique_ptr<QWidget> m_window;
};

TEST_F(UiControlsTest, FadesRunToTheirEndAndANewFadeReplacesARunningOne)
{
    auto* view = new QLabel(QStringLiteral("x"), m_window.get());
    m_window->show();
    EXPECT_EQ(Animations::alpha(view), 1.0); // never faded
    EXPECT_EQ(Animations::alpha(nullptr), 0.0);
    Animations::setAlpha(view, 0.25);
    EXPECT_DOUBLE_EQ(Animations::alpha(view), 0.25);

    Animations::fade(view, 1.0, 0.0, 0.15);
    EXPECT_DOUBLE_EQ(Animations::alpha(view), 1.0); // starts where it was told
    EXPECT_EVENTUALLY(Animations::alpha(view) == 0.0, 30000);

    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    const auto fading = [effect] {
        const auto animations = effect->findChildren<QAbstractAnimation*>();
        return std::any_of(animations.begin(), animations.end(),
                           [](QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    };
    Animations::fade(view, 0.0, 1.0, 5.0); // a long fade in …
    Animations::fade(view, 1.0, 0.0, 0.1); // … cut short by a quick fade out
    // Once no fade runs any more, the last one has set the view's alpha; a fade in left running would end at 1.
    EXPECT_EVENTUALLY(!fading(), 30000);
    EXPECT_DOUBLE_EQ(Animations::alpha(view), 0.0);
    // Many fades on one view leave no spent animations behind.
    for (int i = 0; i < 20; ++i)
        Animations::fade(view, 0.0, 1.0, 5.0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(effect->findChildren<QAbstractAnimation*>().size(), 1);

    Animations::fade(nullptr, 0, 1, 0.1);
    Animations::setAlpha(nullptr, 0.5);
}

TEST_F(UiControlsTest, ACrossDissolveAppliesTheChangeAtOnceAndOverlaysTheOldLookUntilItFades)
{
    auto* button = new QPushButton(m_window.get());
    button->setGeometry(10, 10, 80, 40);
    button->setIcon(QIcon(Images::path(QStringLiteral("DMPlay"))));

    // Not on screen: the change alone.
    int changes = 0;
    Animations::crossDissolve(button, 0.2, [&] { ++changes; });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(button->findChild<QLabel*>(QStringLiteral("CrossDissolveSnapshot")), nullptr);

    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get(), 30000));
    const QIcon stop(Images::path(QStringLiteral("DMStopPlaying")));
    Animations::crossDissolve(button, 0.2, [&] {
        ++changes;
        button->setIcon(stop);
    });
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(button->icon().cacheKey(), stop.cacheKey());
    QPointer<QLabel> snapshot = button->findChild<QLabel*>(QStringLiteral("CrossDissolveSnapshot"));
    ASSERT_FALSE(snapshot.isNull());
    EXPECT_TRUE(snapshot->isVisible());
    EXPECT_FALSE(snapshot->geometry().isEmpty());
    EXPECT_TRUE(button->rect().contains(snapshot->geometry())) << "only what changed: the icon";
    EXPECT_TRUE(snapshot->testAttribute(Qt::WA_TransparentForMouseEvents)); // the button stays pressable
    EXPECT_EVENTUALLY(snapshot.isNull(), 30000);

    // Dissolving a whole window over a change of one button: the old look rides on that button, so a layout that
    // moves it, or its neighbour, leaves no old look behind elsewhere. A change that changes nothing fades nothing.
    auto* neighbour = new QPushButton(QStringLiteral("Neighbour"), m_window.get());
    neighbour->setGeometry(100, 10, 100, 40);
    neighbour->show();
    const QIcon play(Images::path(QStringLiteral("DMPlay")));
    Animations::crossDissolve(m_window.get(), 0.5, [&] { button->setIcon(play); });
    snapshot = m_window->findChild<QLabel*>(QStringLiteral("CrossDissolveSnapshot"));
    ASSERT_FALSE(snapshot.isNull());
    EXPECT_EQ(snapshot->parentWidget(), button);
    EXPECT_TRUE(button->rect().contains(snapshot->geometry()));
    EXPECT_EVENTUALLY(snapshot.isNull(), 30000);
    Animations::crossDissolve(m_window.get(), 0.5, [] {});
    EXPECT_EQ(m_window->findChild<QLabel*>(QStringLiteral("CrossDissolveSnapshot")), nullptr);

    // The view goes while the dissolve runs. Whatever the dissolve left behind would run on the animation clock: it
    // has had its turns once an animation started after it has run to its end.
    Animations::crossDissolve(button, 1.0, [] {});
    delete button;
    QVariantAnimation later;
    later.setStartValue(0);
    later.setEndValue(1);
    later.setDuration(50);
    later.start();
    EXPECT_EVENTUALLY(later.state() == QAbstractAnimation::Stopped, 30000);
    Animations::crossDissolve(nullptr, 0.2, [&] { ++changes; });
    EXPECT_EQ(changes, 3);
}

TEST_F(UiControlsTest, TextShrinksToFitItsWidthDownToHalfAndGrowsBackWhenThereIsRoom)
{
    auto* label = new QLabel(QStringLiteral("A rather long language name"), m_window.get());
    QFont font = label->font();
    font.setPointSizeF(20);
    label->setFont(font);
    label->resize(1000, 40);
    m_window->show();
    EXPECT_FALSE(TextFitting::adjustsFontSizeToFitWidth(label));
    TextFitting::adjustFontSizeToFitWidth(label);
    EXPECT_TRUE(TextFitting::adjustsFontSizeToFitWidth(label));
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 20.0); // room enough

    label->resize(150, 40);
    const double narrow = label->font().pointSizeF();
    EXPECT_LT(narrow, 20.0);
    EXPECT_GE(narrow, 10.0);
    if (narrow > 10.0)
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width());

    label->resize(10, 40); // no size fits: half the size, no less
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 10.0);
    label->resize(1000, 40);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 20.0);

    // Fitting again after a text change (the screen refits at every refresh) sizes for the new text.
    label->resize(150, 40);
    label->setText(QStringLiteral("Short"));
    TextFitting::adjustFontSizeToFitWidth(label);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 20.0);
    EXPECT_EQ(label->children().size(), 1); // one fitter, however often it is asked

    TextFitting::adjustFontSizeToFitWidth(nullptr);
    EXPECT_FALSE(TextFitting::adjustsFontSizeToFitWidth(nullptr));
}

TEST_F(UiControlsTest, ButtonContentAlignmentIsKept)
{
    QPushButton button;
    EXPECT_EQ(TextFitting::contentHorizontalAlignment(&button), 0);
    for (const int alignment : {int(Qt::AlignRight), int(Qt::AlignLeft), int(Qt::AlignHCenter)}) {
        TextFitting::setContentHorizontalAlignment(&button, alignment);
        EXPECT_EQ(TextFitting::contentHorizontalAlignment(&button), alignment);
    }
    EXPECT_TRUE(button.styleSheet().contains(QLatin1String("center")));
    TextFitting::setContentHorizontalAlignment(nullptr, Qt::AlignLeft);
    EXPECT_EQ(TextFitting::contentHorizontalAlignment(nullptr), 0);
}

TEST_F(UiControlsTest, ASegmentedControlSelectsOneSegmentAtATime)
{
    SegmentedControl control;
    EXPECT_EQ(control.numberOfSegments(), 0);
    EXPECT_EQ(control.selectedSegmentIndex(), -1);
    control.setSegmentTitles({QStringLiteral("Blue"), QStringLiteral("Green")});
    EXPECT_EQ(control.segmentTitles(), (QStringList{QStringLiteral("Blue"), QStringLiteral("Green")}));
    EXPECT_EQ(control.selectedSegmentIndex(), -1);
    QSignalSpy changed(&control, &SegmentedControl::valueChanged);

    control.setSelectedSegmentIndex(1);
    EXPECT_EQ(control.selectedSegmentIndex(), 1);
    EXPECT_EQ(changed.count(), 0); // set by the program: no action
    control.show();
    QTest::mouseClick(control.findChild<QPushButton*>(QStringLiteral("segment0")), Qt::LeftButton);
    EXPECT_EQ(control.selectedSegmentIndex(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().front().toInt(), 0);

    control.setTitleForSegment(QStringLiteral("Left"), 0);
    control.setTitleForSegment(QStringLiteral("Nowhere"), 5);
    control.setSelectedSegmentIndex(7); // out of range: the selection stays
    EXPECT_EQ(control.titleForSegment(0), QStringLiteral("Left"));
    EXPECT_TRUE(control.titleForSegment(5).isEmpty());
    EXPECT_EQ(control.selectedSegmentIndex(), 0);

    // New titles replace every segment.
    control.setSegmentTitles({QStringLiteral("One")});
    EXPECT_EQ(control.numberOfSegments(), 1);
    EXPECT_EQ(control.findChildren<QPushButton*>().size(), 1);
    EXPECT_EQ(control.property("segmentTitles").toStringList(), QStringList{QStringLiteral("One")});
}

TEST_F(UiControlsTest, ATapIsAPressAndAReleaseCloseTogetherAndTheTextViewStillGetsIt)
{
    auto* text = new QTextEdit(m_window.get());
    text->resize(300, 200);
    m_window->show();
    int taps = 0;
    new TapGestureRecognizer(text, [&] { ++taps; });
    QWidget* surface = text->viewport();

    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(text->hasFocus() || !QApplication::focusWidget()); // the click still reached the text view

    // A drag is no tap.
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(surface, QPoint(120, 80));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(120, 80));
    EXPECT_EQ(taps, 1);
    // A release without its press is no tap.
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(taps, 1);

    // On a plain view too, and the recognizer goes with its view.
    auto* plain = new QWidget(m_window.get());
    plain->resize(50, 50);
    plain->show();
    QPointer<TapGestureRecognizer> recognizer = new TapGestureRecognizer(plain, [&] { taps += 10; });
    QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(taps, 11);
    EXPECT_EQ(recognizer->view(), plain);
    delete plain;
    EXPECT_TRUE(recognizer.isNull());
}

bool hasVisiblePixels(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST_F(UiControlsTest, EditionImagesAndFlagsComeFromTheBundleByTheirFullName)
{
    // Edition images by edition code and name, flags by prefix and language code.
    for (const char* name : {"DMSwap", "DMSettings", "DMBackground", "DMen_US", "DMfr_FR", "DMar_SA"}) {
        SCOPED_TRACE(name);
        const QString path = Images::path(QLatin1String(name));
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QFileInfo(path).completeBaseName(), QLatin1String(name));
        EXPECT_FALSE(Images::icon(QLatin1String(name)).isNull());
        const QPixmap pixmap = Images::pixmap(QLatin1String(name), QSize(36, 27));
        EXPECT_EQ(pixmap.size(), QSize(36, 27));
        EXPECT_TRUE(hasVisiblePixels(pixmap));
    }
    // Names the bundle lacks, and names that would leave the images folder.
    for (const char* name : {"ZESwap", "DMxx_XX", "", "../storyboards/Dragoman/Main", ".hidden", "images/DMSwap"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Images::path(QLatin1String(name)).isEmpty());
        EXPECT_TRUE(Images::icon(QLatin1String(name)).isNull());
        EXPECT_TRUE(Images::pixmap(QLatin1String(name), QSize(10, 10)).isNull());
    }
    EXPECT_TRUE(Images::pixmap(QStringLiteral("DMSwap"), QSize()).isNull());
}

TEST_F(UiControlsTest, APngImageIsScaledAndAnSvgIsPreferredOverIt)
{
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    const QByteArray svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#0000ff"/></svg>)";
    useBundle(makeBundle({{QStringLiteral("images/XXRed.png"), png},
                          {QStringLiteral("images/XXBoth.png"), png},
                          {QStringLiteral("images/XXBoth.svg"), svg},
                          {QStringLiteral("images/XXBroken.svg"), QByteArray("<svg")}},
                         false));
    const QImage scaled = Images::pixmap(QStringLiteral("XXRed"), QSize(16, 8)).toImage();
    EXPECT_EQ(scaled.size(), QSize(16, 8));
    EXPECT_EQ(QColor(scaled.pixel(8, 4)), QColor(Qt::red));
    EXPECT_TRUE(Images::path(QStringLiteral("XXBoth")).endsWith(QLatin1String(".svg")));
    EXPECT_EQ(QColor(Images::pixmap(QStringLiteral("XXBoth"), QSize(8, 8)).toImage().pixel(4, 4)), QColor(Qt::blue));
    // An SVG that does not parse draws nothing, and does not crash.
    const QPixmap broken = Images::pixmap(QStringLiteral("XXBroken"), QSize(8, 8));
    EXPECT_FALSE(hasVisiblePixels(broken));
}

// A light image on a coloured bar would grey out to nearly the same light: an image of its own shows it disabled.
TEST_F(UiControlsTest, AnImagesDisabledDrawingComesFromItsDisabledSibling)
{
    const auto square = [](const char* colour) {
        return QByteArray(
                   R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill=")")
               + colour + R"("/></svg>)";
    };
    useBundle(makeBundle({{QStringLiteral("images/XXMic.svg"), square("#ffffff")},
                          {QStringLiteral("images/XXMicDisabled.svg"), square("#0000ff")},
                          {QStringLiteral("images/XXPlain.svg"), square("#ffffff")}},
                         false));
    const QIcon mic = Images::icon(QStringLiteral("XXMic"));
    EXPECT_EQ(QColor(mic.pixmap(QSize(8, 8), QIcon::Normal).toImage().pixel(4, 4)), QColor(Qt::white));
    EXPECT_EQ(QColor(mic.pixmap(QSize(8, 8), QIcon::Disabled).toImage().pixel(4, 4)), QColor(Qt::blue));
    // Without a sibling the platform's own greying stands.
    const QIcon plain = Images::icon(QStringLiteral("XXPlain"));
    EXPECT_NE(QColor(plain.pixmap(QSize(8, 8), QIcon::Disabled).toImage().pixel(4, 4)), QColor(Qt::blue));
}

} // namespace
