/*
 * Holds the shared scene fixture's setup and helpers: each test starts on a phone with the
 * "Logging" class mapped to a LoggingController writing into m_log. Scenes are written as Designer
 * XML under storyboards/Test in a fresh temporary bundle. At teardown each kept widget still alive
 * is deleted first, then the Logging class goes back to a plain ViewController.
 */
#include "UiSceneFixture.h"

#include "platform/Device.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

void UiSceneTest::SetUp()
{
    AppTest::SetUp();
    Device::setIdiom(Device::Idiom::Phone);
    // Every scene that names the class "Logging" gets a logging controller.
    Storyboard::registerViewControllerClass(QStringLiteral("Logging"),
                                            [this] { return new LoggingController(&m_log); });
}

void UiSceneTest::TearDown()
{
    // Windows go first: a window's controllers log into this fixture.
    for (const QPointer<QWidget>& window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    QApplication::processEvents();
    // Deleted windows may log through this fixture's m_log, so this re-registration comes only
    // after them.
    Storyboard::registerViewControllerClass(QStringLiteral("Logging"), [] { return new ViewController(); });
    AppTest::TearDown();
}

QByteArray UiSceneTest::scene(const QString& name, const QString& children, const QString& rootProperties)
{
    // %1 is the root's name, %2 the children inside its layout and %3 extra root properties; the
    // root always names the Logging class.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>%1</class>
<widget class="QWidget" name="%1">
<property name="customClass" stdset="0"><string>Logging</string></property>%3
<layout class="QVBoxLayout" name="%1Layout">%2</layout>
</widget><resources/><connections/></ui>
)")
        .arg(name, children, rootProperties)
        .toUtf8();
}

void UiSceneTest::useStoryboard(const std::map<QString, QByteArray>& files)
{
    // A fresh folder each time: no scene of an earlier call stays behind.
    QDir(tempPath(QStringLiteral("bundle"))).removeRecursively();
    std::map<QString, QByteArray> laid;
    for (const auto& [relative, content] : files)
        laid.emplace(QStringLiteral("storyboards/Test/") + relative, content);
    useBundle(makeBundle(laid, false));
}

LoggingController* UiSceneTest::instantiate(Storyboard& storyboard, const QString& identifier)
{
    // A scene that fails to load or whose controller is not a LoggingController gives null here,
    // and then no view is kept.
    auto* controller = dynamic_cast<LoggingController*>(storyboard.instantiateViewControllerWithIdentifier(identifier));
    if (controller)
        keep(controller->view());
    return controller;
}
