/*
 * Supplies the screen fixture that the UI tests build on. RecordingScreen is made to stand for
 * every KLViewController scene, and it logs each recorded call with its name, the milliseconds on
 * one process-wide clock and the sender's tag. SetUp runs a loopback TCP server as the
 * reachability target and points the ReachabilityHost setting at its port. useEdition keeps that
 * setting across a bundle swap. Every window the helpers create goes into m_windows, which
 * TearDown clears before the base fixture tears down.
 */
#include "ScreenFixture.h"

#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/PropertyList.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/ScreenStack.h"
#include "platform/ui/Storyboard.h"
#include "ui/KLLanguageTableViewController.h"
#include "ui/ScreenClasses.h"

#include <QApplication>
#include <QFile>
#include <QTcpSocket>

QElapsedTimer& RecordingScreen::clock()
{
    // The clock is a function-local static, started on first use, so elapsed times from all
    // screens in the process share one origin and can be compared.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

QStringList RecordingScreen::names() const
{
    QStringList out;
    for (const Call& call : calls)
        out << call.name;
    return out;
}

void RecordingScreen::record(const char* name, QObject* sender)
{
    // Outlets::tag reads the tag set on the sender, as the rating tests do with Outlets::setTag.
    calls.append({QString::fromLatin1(name), clock().elapsed(), Outlets::tag(sender)});
}

void ScreenTest::SetUp()
{
    AppTest::SetUp();
    // Every scene whose class is KLViewController is built as a RecordingScreen; that is what lets
    // load and showMain cast the result.
    Storyboard::registerViewControllerClass(QStringLiteral("KLViewController"), [] { return new RecordingScreen(); });
    KLLanguageTableViewController::registerClass();
    Device::setIdiom(Device::Idiom::Phone);
    ASSERT_TRUE(m_probeTarget.listen(QHostAddress::LocalHost));
    // Answered and let go as a host would: probes left waiting fill the queue, and later ones fail after a while.
    QObject::connect(&m_probeTarget, &QTcpServer::newConnection, &m_probeTarget, [this] {
        // Every pending connection is taken and deleted, so probes are answered at once instead of
        // waiting in the backlog.
        while (QTcpSocket* probe = m_probeTarget.nextPendingConnection())
            probe->deleteLater();
    });
    // Reachability probes the loopback server every 100 ms, so network state follows the fixture
    // quickly.
    Reachability::setProbeOnlyForTesting(true);
    Reachability::setProbeIntervalForTesting(100);
    UserDefaults::standard().setObject(QStringLiteral("ReachabilityHost"),
                                       QStringLiteral("127.0.0.1:%1").arg(m_probeTarget.serverPort()));
}

void ScreenTest::TearDown()
{
    // The windows go first, and the event loop runs so deferred deletions finish before the base
    // fixture tears down.
    m_windows.clear();
    QApplication::processEvents();
    // The visited flag is static, so it is reset here for the next test.
    KLViewController::setEditingSceneVisited(false);
    AppTest::TearDown();
}

void ScreenTest::useEdition(const QString& edition, std::map<QString, QByteArray> files)
{
    const PropertyList::Result read =
        PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/Dragoman.plist"));
    // If the shipped plist cannot be read, the configuration holds only the edition prefix.
    QVariantMap config = read.value ? read.value->toMap() : QVariantMap();
    config.insert(QStringLiteral("BaseProjectPrefix"), edition);
    // std::map::emplace does not replace an existing key, so a Dragoman.plist the caller passes in
    // wins over the built one.
    files.emplace(QStringLiteral("Dragoman.plist"), PropertyList::toXml(config));
    // The reachability host is read before useBundle and written back after it, so probes still
    // reach this fixture's server.
    const QVariant host = UserDefaults::standard().objectForKey(QStringLiteral("ReachabilityHost"));
    useBundle(makeBundle(files));
    UserDefaults::standard().setObject(QStringLiteral("ReachabilityHost"), host);
}

RecordingScreen* ScreenTest::load(const QString& scene)
{
    // A scene that is not a RecordingScreen gives null, and nothing is kept for it.
    auto* screen = dynamic_cast<RecordingScreen*>(mainStoryboard()->instantiateViewControllerWithIdentifier(scene));
    if (!screen)
        return nullptr;
    // The view is put in m_windows before loadViewIfNeeded, so it is released in TearDown even if
    // the caller's assertion fails.
    m_windows.emplace_back(screen->view());
    screen->loadViewIfNeeded();
    return screen;
}

ViewController* ScreenTest::showInitialScene()
{
    ViewController* screen = mainStoryboard()->instantiateInitialViewController();
    if (!screen)
        return nullptr;
    // The stack is phone-sized at 420 by 780 and holds the initial scene as its root; the window
    // is kept before it is shown.
    auto* stack = new ScreenStack();
    stack->resize(420, 780);
    stack->setRootViewController(screen);
    m_windows.emplace_back(stack);
    stack->show();
    return screen;
}

// The result is null when the initial scene is not a RecordingScreen, although its stack stays in
// m_windows.
RecordingScreen* ScreenTest::showMain() { return dynamic_cast<RecordingScreen*>(showInitialScene()); }

void ScreenTest::setPair(const QString& codeL1, const QString& codeL2, const QString& text1, const QString& text2)
{
    KLNode* node = KLNodeManager::sharedInstance()->node();
    node->setCodeL1(codeL1);
    node->setCodeL2(codeL2);
    node->setText1(text1);
    node->setText2(text2);
}
