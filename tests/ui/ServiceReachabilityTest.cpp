#include "TranslatingFixture.h"
#include "platform/Eventually.h"

#include "platform/Reachability.h"
#include "platform/ServiceAddress.h"
#include "platform/UserDefaults.h"
#include "services/GoogleTranslateAPI.h"
#include "support/TlsLoopbackHttpServer.h"

#include <QSslConfiguration>
#include <QTest>

namespace {

// A port on 127.0.0.1 that nothing listens on (connections are refused).
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// The network check asks about the host translation requests go to, so a service on this machine is reachable
// whatever the machine's own network, and one that is not there reads as no connection.
class ServiceReachabilityTest : public TranslatingTest {
protected:
    void SetUp() override
    {
        TranslatingTest::SetUp();
        // The monitor as the app runs it, on a machine whose system reads offline: a host elsewhere would follow
        // that state, a host on this machine is probed. Set here, so a broken rule shows on a machine with a
        // network too.
        Reachability::setProbeOnlyForTesting(false);
        Reachability::setSystemNetworkForTesting(Reachability::SystemNetwork::Offline);
    }
    void TearDown() override
    {
        Reachability::setSystemNetworkForTesting(Reachability::SystemNetwork::Real);
        GoogleTranslateAPI::setSslConfigurationForTesting(std::nullopt);
        TranslatingTest::TearDown();
    }

    // The main scene on an empty pair, its network flag as the monitor set it.
    KLViewController* showMain()
    {
        setPair(QStringLiteral("en_US"), QStringLiteral("es_ES"));
        auto* screen = qobject_cast<KLViewController*>(showInitialScene());
        return screen && waitFor([screen] { return screen->isVisible(); }) ? screen : nullptr;
    }
};

TEST_F(ServiceReachabilityTest, TheCheckAsksAboutTheHostRequestsGoTo)
{
    TlsLoopbackHttpServer tls;
    QString error;
    ASSERT_TRUE(tls.makeCertificate(tempPath(), &error)) << error.toStdString();
    ASSERT_TRUE(tls.listen());
    tls.setHandler([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response response;
        response.body = R"({"data":{"translations":[{"translatedText":"es:Hello"}]}})";
        return response;
    });
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(tls.certificate());
    GoogleTranslateAPI::setSslConfigurationForTesting(trusting);
    const quint16 closed = closedPort();

    struct Case {
        const char* name;
        QString baseUrl, host, reachabilityHost; // the settings; empty: unset
        quint16 watchedPort;                     // 0: no monitor
        bool offline;                            // the check reads no connection
        QString alert;                           // the alert's message, empty when the translation arrives
    };
    const Case cases[] = {
        {"a base URL on this machine", service->baseUrl().toString(), {}, {}, service->port(), false, {}},
        {"a host setting on this machine, over TLS",
         {},
         QStringLiteral("127.0.0.1:%1").arg(tls.port()),
         {},
         tls.port(),
         false,
         {}},
        {"a base URL where nothing listens",
         QStringLiteral("http://127.0.0.1:%1").arg(closed),
         {},
         {},
         closed,
         true,
         localized("NoInternetDetail")},
        {"ReachabilityHost watched in place of the service's host",
         service->baseUrl().toString(),
         {},
         QStringLiteral("127.0.0.1:%1").arg(closed),
         closed,
         true,
         localized("NoInternetDetail")},
        {"a refused address: its own failure names the setting",
         QStringLiteral("ftp://127.0.0.1:%1").arg(closed),
         {},
         {},
         0,
         false,
         ServiceAddress::refusal(QStringLiteral("GoogleTranslateAPIBaseURL"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useEditionWithService(QStringLiteral("DM"));
        UserDefaults& defaults = UserDefaults::standard();
        defaults.removeObjectForKey(QStringLiteral("GoogleTranslateAPIBaseURL"));
        defaults.removeObjectForKey(QStringLiteral("ReachabilityHost"));
        if (!c.baseUrl.isEmpty())
            defaults.setObject(QStringLiteral("GoogleTranslateAPIBaseURL"), c.baseUrl);
        if (!c.host.isEmpty())
            defaults.setObject(QStringLiteral("GoogleTranslateAPIHost"), c.host);
        if (!c.reachabilityHost.isEmpty())
            defaults.setObject(QStringLiteral("ReachabilityHost"), c.reachabilityHost);
        const qsizetype sentBefore = service->requests().size() + tls.requests().size();

        KLViewController* main = showMain();
        ASSERT_TRUE(main);
        const Reachability* monitor = main->internetReachable();
        ASSERT_EQ(monitor != nullptr, c.watchedPort != 0);
        if (monitor) {
            EXPECT_EQ(monitor->host(), QStringLiteral("127.0.0.1"));
            EXPECT_EQ(monitor->port(), c.watchedPort);
            EXPECT_FALSE(monitor->usesSystemInformation());
        }
        // A refused port is known within one probe; a listening one reads reachable from the start.
        EXPECT_EVENTUALLY(main->noInternet() == c.offline, 30000);

        main->txtL1()->setFocus();
        QTest::keyClicks(main->txtL1(), QStringLiteral("Hello"));
        QTest::mouseClick(main->btnTranslate(), Qt::LeftButton);
        if (c.alert.isEmpty()) {
            EXPECT_TRUE(waitFor([main] { return main->txtL2()->toPlainText() == QStringLiteral("es:Hello"); }));
            EXPECT_EQ(service->requests().size() + tls.requests().size(), sentBefore + 1);
            EXPECT_TRUE(takeAlerts(main).isEmpty());
        } else {
            QStringList alerts;
            ASSERT_TRUE(waitFor([&] {
                alerts += takeAlerts(main);
                return !alerts.isEmpty();
            }));
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_TRUE(alerts.front().endsWith(c.alert)) << alerts.front().toStdString();
            EXPECT_EQ(service->requests().size() + tls.requests().size(), sentBefore);
        }
        m_windows.clear();
        defaults.removeObjectForKey(QStringLiteral("GoogleTranslateAPIHost"));
    }
}

}
