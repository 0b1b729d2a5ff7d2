#pragma once
#include "ScreenFixture.h"
#include "support/LinkCatcher.h"

// The conversation screen with the desktop's link handlers replaced: xdg-mime (first on PATH) names a program
// only for the schemes the test lets through, and every opened link lands in `caught`.
class SharingTest : public ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Schemes the desktop has a program for; the others have none.
    void handleSchemes(const QStringList& schemes);
    // The edition's bundle with configuration values and the build version set.
    void useConfiguration(const QString& edition, const QVariantMap& values, const QString& bundleVersion = "1");
    // The links caught, fully encoded.
    QStringList caughtLinks() const;
    // The one link caught's query value, decoded.
    QString caughtQueryValue(const QString& key) const;
    // The identifier of the scene presented by the screen (its presentation's or its root's name), or empty.
    static QString presentedScene(ViewController* screen);
    // The text of the alert on screen, or empty.
    static QString alertText();

    LinkCatcher caught;
    QByteArray m_savedPath;
    const QStringList m_schemes{"mailto", "sms", "whatsapp", "https", "http"};
};
