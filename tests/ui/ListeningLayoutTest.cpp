// What a user sees while a dictation runs, in both idioms from a full window down to the smallest one: the tool
// bar with its stop and cancel buttons, and the notice bar over the main and the editing scene. Every control
// keeps a place of its own and its whole caption, and none hides under the notice.
#include "ListeningFixture.h"
#include "SceneControls.h"

#include "platform/Device.h"
#include "platform/SpeechFixtures.h"
#include "platform/ui/NoticeBar.h"
#include "services/KLRecognizer.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QSize kPhone(420, 780);
const QSize kPad(1024, 720);
// The smallest windows in each idiom: the pad's least window, and for the phone a width below its least one
// (390), so the tool bar keeps some room to spare there.
const QSize kSmallestPhone(360, 560);
const QSize kSmallestPad(720, 560);
// The smallest caption a user still reads at a glance.
constexpr int kSmallestCaptionPixels = 12;

// The caption a control draws, and the room its style leaves for it inside border and padding.
bool captionFits(QWidget* widget, QString* why)
{
    QString text;
    int icon = 0;
    QRect room = widget->contentsRect();
    if (auto* push = qobject_cast<QPushButton*>(widget)) {
        text = push->text();
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        if (!push->icon().isNull() && !text.isEmpty())
            icon = push->iconSize().width() + 4;
    } else if (auto* tool = qobject_cast<QToolButton*>(widget)) {
        // An icon-only button shows its title only when it has no icon.
        if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly || tool->icon().isNull())
            text = tool->text();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
    }
    if (text.isEmpty())
        return true;
    const int needed = QFontMetrics(widget->font()).horizontalAdvance(text) + icon;
    if (needed <= room.width())
        return true;
    *why = QStringLiteral("%1 needs %2 px for \"%3\", has %4")
               .arg(widget->objectName())
               .arg(needed)
               .arg(text)
               .arg(room.width());
    return false;
}

// Every visible control of the tool bar lies inside the scene, shows its whole caption and overlaps no other
// control of the scene.
void expectEachToolInAPlaceOfItsOwn(QWidget* scene)
{
    QWidget* toolBar = scene->findChild<QWidget*>(QStringLiteral("toolBar"));
    ASSERT_TRUE(toolBar);
    const QList<QWidget*> controls = visibleControls(scene);
    int tools = 0;
    for (QWidget* control : controls) {
        if (!toolBar->isAncestorOf(control))
            continue;
        ++tools;
        const std::string name = control->objectName().toStdString();
        const QRect frame = frameIn(scene, control);
        EXPECT_TRUE(scene->rect().contains(frame)) << name << " leaves the scene";
        QString why;
        EXPECT_TRUE(captionFits(control, &why)) << why.toStdString();
        // Fitted, but still legible.
        EXPECT_GE(QFontInfo(control->font()).pixelSize(), kSmallestCaptionPixels) << name;
        for (QWidget* other : controls) {
            if (other == control || control->isAncestorOf(other) || other->isAncestorOf(control))
                continue;
            EXPECT_FALSE(frame.intersects(frameIn(scene, other)))
                << name << " overlaps " << other->objectName().toStdString();
        }
    }
    EXPECT_GE(tools, 6);
}

// The layouts that a change of visibility asked for have run.
void settleLayouts()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

class ListeningLayoutTest : public ListeningTest {
protected:
    // A dictation that records for as long as a test looks: a short sentence, then a long silence, in real time.
    void useEditionRecordingLong(const QString& edition)
    {
        spokenWav = SpeechFixtures::spokenWav(tempPath(), QStringLiteral("long"), QStringLiteral("Good morning"), 50);
        ASSERT_FALSE(spokenWav.isEmpty());
        std::map<QString, QByteArray> files;
        // The recording images of the edition under its own name: the listen button shows an image, as shipped.
        for (const char* name : {"StartRecording", "StopRecording"}) {
            QFile image(TestEnvironment::sourceResources() + QStringLiteral("/images/DM%1.svg").arg(name));
            ASSERT_TRUE(image.open(QIODevice::ReadOnly));
            files.emplace(QStringLiteral("images/%1%2.svg").arg(edition, QLatin1String(name)), image.readAll());
        }
        useEditionWithSpeech(edition, 1.0, std::move(files));
    }

    // The main scene in a window of `size`, which may be the idiom's smallest.
    ListeningScreen* showAt(const QSize& size)
    {
        ListeningScreen* screen = showListeningScreen();
        if (!screen)
            return nullptr;
        QWidget* window = screen->view()->window();
        window->setMinimumSize(window->minimumSize().boundedTo(size));
        window->resize(size);
        settleLayouts();
        return screen;
    }

    static bool recording() { return KLRecognizer::sharedInstance()->state() == KLRecognizer::Recording; }

    // The recording began and its listen image has dissolved in.
    static bool listeningShown(KLViewController* screen)
    {
        return recording() && !screen->view()->findChild<QWidget*>(QStringLiteral("CrossDissolveSnapshot"));
    }

    void endDictation()
    {
        KLRecognizer::sharedInstance()->cancelRecognition();
        EXPECT_TRUE(waitFor([] { return KLRecognizer::sharedInstance()->state() == KLRecognizer::Idle; }));
        m_windows.clear();
        QApplication::processEvents();
    }
};

TEST_F(ListeningLayoutTest, TheToolBarHoldsItsListeningControlsInEveryIdiomAndSize)
{
    struct Case {
        const char* edition;
        Device::Idiom idiom;
        QSize size;
    };
    const Case cases[] = {
        {"DM", Device::Idiom::Phone, kPhone}, {"DM", Device::Idiom::Phone, kSmallestPhone},
        {"DM", Device::Idiom::Pad, kPad},     {"DM", Device::Idiom::Pad, kSmallestPad},
        {"GZ", Device::Idiom::Phone, kPhone}, {"GZ", Device::Idiom::Phone, kSmallestPhone},
        {"GZ", Device::Idiom::Pad, kPad},     {"GZ", Device::Idiom::Pad, kSmallestPad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3x%4")
                         .arg(QLatin1String(c.edition), c.idiom == Device::Idiom::Phone ? "phone" : "pad")
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .toStdString());
        useEditionRecordingLong(QLatin1String(c.edition));
        Device::setIdiom(c.idiom);
        ListeningScreen* screen = showAt(c.size);
        ASSERT_TRUE(screen);
        screen->btnListen()->click();
        ASSERT_TRUE(waitFor([screen] { return listeningShown(screen); }));
        settleLayouts();

        QWidget* scene = screen->view();
        EXPECT_TRUE(screen->btnStopListening()->isVisibleTo(scene));
        EXPECT_TRUE(screen->btnCancelListening()->isVisibleTo(scene));
        expectEachToolInAPlaceOfItsOwn(scene);

        // Cancel works from where it is: a click in its middle ends the dictation, without an alert.
        const QPoint middle = screen->btnCancelListening()->rect().center();
        QTest::mouseClick(screen->btnCancelListening(), Qt::LeftButton, {}, middle);
        EXPECT_TRUE(waitFor([] { return KLRecognizer::sharedInstance()->state() == KLRecognizer::Idle; }));
        EXPECT_TRUE(waitFor([screen] { return ended(screen); }));
        EXPECT_EQ(takeAlerts(screen), QStringList());
        endDictation();
    }
}

// The notice bar takes a strip of its own at the top of the window, as tall as its text needs: the controls
// under it move down and stay visible and usable, in the main scene and the editing scene.
TEST_F(ListeningLayoutTest, TheNoticeBarFitsItsTextAndHidesNoControl)
{
    struct Case {
        Device::Idiom idiom;
        QSize size;
        bool editing;
    };
    const Case cases[] = {
        {Device::Idiom::Phone, kPhone, false},
        {Device::Idiom::Phone, kPhone, true},
        {Device::Idiom::Phone, kSmallestPhone, false},
        {Device::Idiom::Phone, kSmallestPhone, true},
        {Device::Idiom::Pad, kPad, false},
        {Device::Idiom::Pad, kPad, true},
        {Device::Idiom::Pad, kSmallestPad, false},
        {Device::Idiom::Pad, kSmallestPad, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2x%3, %4 scene")
                         .arg(c.idiom == Device::Idiom::Phone ? "phone" : "pad")
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .arg(c.editing ? "editing" : "main")
                         .toStdString());
        useEditionRecordingLong(QStringLiteral("DM"));
        Device::setIdiom(c.idiom);
        ListeningScreen* main = showAt(c.size);
        ASSERT_TRUE(main);
        setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"), QStringLiteral("Hi"));
        KLViewController* screen = c.editing ? openEditingScene(main, 1) : main;
        ASSERT_TRUE(screen);
        QAbstractButton* listen = c.editing ? screen->btnListenInAccessory() : screen->btnListen();
        ASSERT_TRUE(listen);
        listen->click();
        ASSERT_TRUE(waitFor([screen] { return listeningShown(screen); }));

        NoticeBar& notice = NoticeBar::shared();
        ASSERT_EQ(notice.text(), localized("Listening"));
        QLabel* bar = notice.barWidget();
        ASSERT_TRUE(bar);
        QWidget* window = screen->view()->window();
        ASSERT_EQ(bar->window(), window);
        // Once in place, the bar rests on the window's top edge and the scene starts below it.
        EXPECT_TRUE(
            waitFor([&] { return bar->y() == 0 && screen->view()->mapTo(window, QPoint(0, 0)).y() >= bar->height(); }));
        settleLayouts();

        const QFontMetrics metrics(bar->font());
        EXPECT_GE(bar->contentsRect().height(), metrics.height()) << "the text's descenders are cut";
        EXPECT_GE(bar->height(), metrics.height() + 4);
        EXPECT_EQ(bar->width(), window->width());
        EXPECT_LE(frameIn(window, screen->view()).bottom(), window->rect().bottom()) << "the scene leaves the window";

        for (QWidget* control : visibleControls(screen->view())) {
            const std::string name = control->objectName().toStdString();
            const QRect frame = frameIn(window, control);
            EXPECT_FALSE(frame.intersects(bar->geometry())) << name << " is under the notice";
            EXPECT_TRUE(window->rect().contains(frame)) << name << " leaves the window";
            // A click in its middle reaches it.
            QWidget* hit = window->childAt(frame.center());
            EXPECT_TRUE(hit == control || control->isAncestorOf(hit))
                << name << " does not take the click: " << (hit ? hit->objectName().toStdString() : "nothing");
        }
        endDictation();
    }
}

}
