/*
 * Replaces the desktop's link handling for the sharing tests. SetUp registers the actions, rating
 * and promotion scenes, then writes a small shell script named xdg-mime into a temporary bin
 * directory placed first on PATH. When asked for a scheme's default handler, the script answers
 * only for schemes listed in DRAGOMAN_TEST_HANDLED_SCHEMES. It also routes every opened link of
 * the test's schemes into `caught`. TearDown undoes the handlers and PATH and removes any leftover
 * alert boxes. The helpers read back the caught links, the presented scene's identifier and the
 * visible alert.
 */
#include "SharingFixture.h"

#include "platform/PropertyList.h"
#include "ui/KLActionsViewController.h"
#include "ui/KLPromotionViewController.h"
#include "ui/KLRatingViewController.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QUrlQuery>

void SharingTest::SetUp()
{
    ScreenTest::SetUp();
    KLActionsViewController::registerClass();
    KLRatingViewController::registerClass();
    KLPromotionViewController::registerClass();
    const QString bin = tempPath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QFile script(bin + QStringLiteral("/xdg-mime"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // `xdg-mime query default x-scheme-handler/<scheme>` names a program only for the schemes let through.
    script.write("#!/bin/sh\n"
                 "scheme=${3#x-scheme-handler/}\n"
                 "for s in $DRAGOMAN_TEST_HANDLED_SCHEMES; do [ \"$s\" = \"$scheme\" ] && echo fake-$s.desktop; done\n"
                 "exit 0\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_savedPath = qgetenv("PATH");
    // Prepending makes this script shadow any system xdg-mime; the saved PATH is put back in
    // TearDown.
    qputenv("PATH", bin.toLocal8Bit() + ':' + m_savedPath);
    // All of m_schemes count as handled by default; a test narrows this with handleSchemes, for
    // example handleSchemes({}) for none.
    handleSchemes(m_schemes);
    // Opening a link of these schemes calls caught's openUrl instead of any real program, so no
    // link leaves the test.
    for (const QString& scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, &caught, "openUrl");
}

void SharingTest::TearDown()
{
    for (const QString& scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    qputenv("PATH", m_savedPath);
    // Alerts a test left open are deleted through the event loop so they cannot answer alertText
    // in the next test.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget))
            widget->deleteLater();
    ScreenTest::TearDown();
}

void SharingTest::handleSchemes(const QStringList& schemes)
{
    // The script's for loop splits on blanks, so {"mailto", "sms"} becomes "mailto sms"; an empty
    // list gives an empty value and the script names no program.
    qputenv("DRAGOMAN_TEST_HANDLED_SCHEMES", schemes.join(QLatin1Char(' ')).toUtf8());
}

void SharingTest::useConfiguration(const QString& edition, const QVariantMap& values, const QString& bundleVersion)
{
    const PropertyList::Result info =
        PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/Info.plist"));
    // An unreadable or missing file yields an empty map rather than failing.
    QVariantMap infoMap = info.value ? info.value->toMap() : QVariantMap();
    infoMap.insert(QStringLiteral("CFBundleVersion"), bundleVersion);
    const PropertyList::Result read =
        PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/Dragoman.plist"));
    QVariantMap config = read.value ? read.value->toMap() : QVariantMap();
    // Later inserts replace keys already in the shipped configuration.
    for (auto it = values.begin(); it != values.end(); ++it)
        config.insert(it.key(), it.value());
    // Set after the caller's values, so the edition argument always wins over a BaseProjectPrefix
    // in `values`.
    config.insert(QStringLiteral("BaseProjectPrefix"), edition);
    useEdition(edition, {{QStringLiteral("Dragoman.plist"), PropertyList::toXml(config)},
                         {QStringLiteral("Info.plist"), PropertyList::toXml(infoMap)}});
}

QStringList SharingTest::caughtLinks() const
{
    QStringList out;
    for (const QUrl& url : caught.links)
        out << QString::fromUtf8(url.toEncoded());
    return out;
}

QString SharingTest::caughtQueryValue(const QString& key) const
{
    // Any count but one gives a marker such as "<0 links>", so a comparison fails showing the
    // count instead of matching an expected empty value.
    if (caught.links.size() != 1)
        return QStringLiteral("<%1 links>").arg(caught.links.size());
    return QUrlQuery(caught.links.front()).queryItemValue(key, QUrl::FullyDecoded);
}

QString SharingTest::presentedScene(ViewController* screen)
{
    ViewController* presented = screen ? screen->presentedViewController() : nullptr;
    if (!presented || !presented->view())
        return QString();
    // A presentation's own identifier comes first; otherwise the presented view's object name is
    // used.
    const QString identifier = presented->view()->property("presentationIdentifier").toString();
    return identifier.isEmpty() ? presented->view()->objectName() : identifier;
}

QString SharingTest::alertText()
{
    // Only the first visible message box counts. Its title text and informative text joined by ":
    // " give, for instance, "Error: WhatsApp is not installed."
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box->text() + QStringLiteral(": ") + box->informativeText();
    return QString();
}
