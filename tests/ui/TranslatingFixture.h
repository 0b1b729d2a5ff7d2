#pragma once
// The real conversation screen (no recorded operations) on the real storyboard, with a loopback server
// standing in for the translation service: it answers every text with "<target>:<text>".
#include "ScreenFixture.h"
#include "support/LoopbackHttpServer.h"

#include <QMessageBox>
#include <QStringList>
#include <memory>

class TranslatingTest : public ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The edition's configuration with the service pointed at the loopback server (and, optionally, files of the
    // bundle replaced).
    void useEditionWithService(const QString& edition, std::map<QString, QByteArray> files = {});
    // The main scene in a window on an empty pair; appearance has run and the network monitor reads online. Null,
    // with the test failed, when the scene or an edition's first-start picker does not come as it should.
    KLViewController* showMainScreen();
    // The editing scene presented over `main` by the edit button of that side, once it has arrived; null when none
    // opened.
    KLViewController* openEditingScene(KLViewController* main, int sideTag);

    // The texts that reached the service, in order.
    QStringList sentTexts() const;
    // The message texts of the alerts open on a screen (title and message joined by " | "); closes them.
    static QStringList takeAlerts(const KLViewController* screen);
    static QString localized(const char* key);
    // Runs the event loop until the condition holds; false when it still does not once the time is up.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000);

    std::unique_ptr<LoopbackHttpServer> service;
    // Answer for the next requests; by default a translation of the sent text.
    std::function<LoopbackHttpServer::Response(const QString& text, const QString& target)> answer;
    // How long the default answer takes.
    int replyDelayMs = 0;
};
