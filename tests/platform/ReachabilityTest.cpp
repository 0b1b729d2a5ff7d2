#include "platform/Reachability.h"
#include "Eventually.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kProbeEveryMs = 150;

class ReachabilityTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Reachability::setProbeOnlyForTesting(true);
        Reachability::setProbeIntervalForTesting(kProbeEveryMs);
    }
    void TearDown() override
    {
        Reachability::setProbeOnlyForTesting(false);
        Reachability::setProbeIntervalForTesting(5000);
        Reachability::setSystemNetworkForTesting(Reachability::SystemNetwork::Real);
        AppTest::TearDown();
    }

    // A port on 127.0.0.1 that nothing listens on (connections are refused).
    static quint16 closedPort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort(); // closed again when the server goes
    }
    static QString local(quint16 port) { return QStringLiteral("127.0.0.1:%1").arg(port); }

    // Makes a listening server stop completing connections: its accept queue is filled and no longer served,
    // so a new connection attempt neither succeeds nor fails.
    void hang(QTcpServer& server)
    {
        server.pauseAccepting();
        for (int i = 0; i < 8; ++i) {
            auto filler = std::make_unique<QTcpSocket>();
            filler->connectToHost(QHostAddress::LocalHost, server.serverPort());
            const bool connected = filler->waitForConnected(300);
            m_fillers.push_back(std::move(filler));
            if (!connected)
                return;
        }
        FAIL() << "the server's accept queue never filled";
    }

    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

TEST_F(ReachabilityTest, AProbeOfAListeningHostIsReachableAndOfARefusingHostIsNot)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const struct {
        const char* what;
        QString host;
        Reachability::NetworkStatus expected;
    } cases[] = {
        {"listening", local(server.serverPort()), Reachability::ReachableViaWiFi},
        {"refused", local(closedPort()), Reachability::NotReachable},
        {"by name, refused", QStringLiteral("localhost:%1").arg(closedPort()), Reachability::NotReachable},
        {"a name that does not resolve", QStringLiteral("host.invalid:443"), Reachability::NotReachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reachability reachability(c.host);
        EXPECT_TRUE(reachability.startNotifier());
        EXPECT_FALSE(reachability.usesSystemInformation());
        EXPECT_EVENTUALLY(reachability.currentReachabilityStatus() == c.expected, 30000);
        QTest::qWait(3 * kProbeEveryMs); // later probes agree
        EXPECT_EQ(reachability.currentReachabilityStatus(), c.expected);
    }
}

TEST_F(ReachabilityTest, EveryChangeIsReportedOnceAndOnlyChangesAreReported)
{
    // On a machine without a network, the guess at the start would read this host unreachable but for its rule.
    Reachability::setSystemNetworkForTesting(Reachability::SystemNetwork::Offline);
    auto server = std::make_unique<QTcpServer>();
    ASSERT_TRUE(server->listen(QHostAddress::LocalHost));
    const quint16 port = server->serverPort();
    Reachability reachability(local(port));
    QSignalSpy changed(&reachability, &Reachability::reachabilityChanged);
    reachability.startNotifier();
    QTest::qWait(4 * kProbeEveryMs);
    EXPECT_EQ(reachability.currentReachabilityStatus(), Reachability::ReachableViaWiFi);
    EXPECT_EQ(changed.count(), 0); // a loopback host reads reachable from the start; nothing changed

    server.reset(); // the host goes away
    EXPECT_EVENTUALLY(reachability.currentReachabilityStatus() == Reachability::NotReachable, 30000);
    QTest::qWait(4 * kProbeEveryMs);
    EXPECT_EQ(changed.count(), 1);

    server = std::make_unique<QTcpServer>(); // and comes back
    ASSERT_TRUE(server->listen(QHostAddress::LocalHost, port));
    EXPECT_EVENTUALLY(reachability.currentReachabilityStatus() == Reachability::ReachableViaWiFi, 30000);
    EXPECT_EQ(changed.count(), 2);

    // Stopped: no more reports.
    reachability.stopNotifier();
    server.reset();
    QTest::qWait(4 * kProbeEveryMs);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(reachability.currentReachabilityStatus(), Reachability::ReachableViaWiFi);
}

TEST_F(ReachabilityTest, AHangingProbeCountsAsUnreachableWithinItsTimeOutAndProbingGoesOn)
{
    QTcpServer server;
    server.setListenBacklogSize(0);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    hang(server);
    if (HasFatalFailure())
        return;
    Reachability reachability(local(server.serverPort()));
    QSignalSpy changed(&reachability, &Reachability::reachabilityChanged);
    QElapsedTimer clock;
    clock.start();
    reachability.startNotifier();
    // Only the probe's own time-out ends the attempt before the system gives up on the connection (minutes): a
    // loose bound shows it without timing a busy machine.
    EXPECT_EVENTUALLY(reachability.currentReachabilityStatus() == Reachability::NotReachable, 30000);
    EXPECT_GE(clock.elapsed(), 2500); // it waited for its time-out, not less
    EXPECT_EQ(changed.count(), 1);

    // The host serves again: the next probes find it.
    m_fillers.clear();
    server.resumeAccepting();
    EXPECT_EVENTUALLY(reachability.currentReachabilityStatus() == Reachability::ReachableViaWiFi, 30000);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ReachabilityTest, EndsCleanlyWhileAProbeIsOut)
{
    QTcpServer server;
    server.setListenBacklogSize(0);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    hang(server);
    if (HasFatalFailure())
        return;
    {
        Reachability reachability(local(server.serverPort()));
        reachability.startNotifier();
        QTest::qWait(100);
    }
    auto reachability = std::make_unique<Reachability>(local(server.serverPort()));
    QSignalSpy changed(reachability.get(), &Reachability::reachabilityChanged);
    reachability->startNotifier();
    reachability->stopNotifier();
    QTest::qWait(3500); // past the time-out of the probe that was out
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(reachability->startNotifier()); // and it can start again
}

// The system's network state says nothing of this machine's own services: where no network is up it reads
// offline while a service on 127.0.0.1 answers. A host on this machine is probed whatever the system says, and reads
// reachable from the start; a host elsewhere follows the system. The system's state is set by the test, so the rule
// shows on a machine with a network as well as on one without.
TEST_F(ReachabilityTest, AHostOnThisMachineIsProbedWhateverTheSystemSays)
{
    using S = Reachability::SystemNetwork;
    Reachability::setProbeOnlyForTesting(false);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 closed = closedPort();
    const struct {
        const char* name;
        S system;
        QString host;
        quint16 port;
        Reachability::NetworkStatus expected;
    } cases[] = {
        {"system offline, listening", S::Offline, QStringLiteral("127.0.0.1"), server.serverPort(),
         Reachability::ReachableViaWiFi},
        {"system offline, by name, listening", S::Offline, QStringLiteral("localhost"), server.serverPort(),
         Reachability::ReachableViaWiFi},
        {"system offline, IPv6, listening", S::Offline, QStringLiteral("::1"), 0, Reachability::ReachableViaWiFi},
        {"system online, refused", S::Online, QStringLiteral("127.0.0.1"), closed, Reachability::NotReachable},
        {"system online, by name, refused", S::Online, QStringLiteral("localhost"), closed, Reachability::NotReachable},
    };
    QTcpServer server6;
    const bool hasIpv6 = server6.listen(QHostAddress::LocalHostIPv6);
    // A bare root file system (a fresh build root) may have no hosts file: there the name finds no address at all.
    const bool localhostResolves = !QHostInfo::fromName(QStringLiteral("localhost")).addresses().isEmpty();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.host == QLatin1String("::1") && !hasIpv6)
            continue;
        if (c.host == QLatin1String("localhost") && c.expected == Reachability::ReachableViaWiFi
            && !localhostResolves) {
            std::printf("skipped \"%s\": this machine resolves no address for localhost\n", c.name);
            continue;
        }
        Reachability::setSystemNetworkForTesting(c.system);
        Reachability reachability(c.host, c.port ? c.port : server6.serverPort());
        EXPECT_EQ(reachability.currentReachabilityStatus(), Reachability::ReachableViaWiFi); // before any probe
        reachability.startNotifier();
        EXPECT_FALSE(reachability.usesSystemInformation());
        EXPECT_EVENTUALLY(reachability.currentReachabilityStatus() == c.expected, 30000);
        QTest::qWait(3 * kProbeEveryMs); // later probes agree
        EXPECT_EQ(reachability.currentReachabilityStatus(), c.expected);
    }
    // The system's state set here is the one a host elsewhere follows, at once and without a probe.
    for (const auto& [system, expected] :
         {std::pair{S::Offline, Reachability::NotReachable}, std::pair{S::Online, Reachability::ReachableViaWiFi}}) {
        Reachability::setSystemNetworkForTesting(system);
        Reachability elsewhere(QStringLiteral("translation.example:443"));
        EXPECT_EQ(elsewhere.currentReachabilityStatus(), expected);
        elsewhere.startNotifier();
        EXPECT_TRUE(elsewhere.usesSystemInformation());
        EXPECT_EQ(elsewhere.currentReachabilityStatus(), expected);
    }
}

// A machine without a network reads offline at once, before any probe answers. The check runs in a child
// of this test inside a network namespace of its own, where no interface is up.
TEST_F(ReachabilityTest, AMachineThatStartsOfflineReadsOfflineAtOnce)
{
    if (qEnvironmentVariableIsSet("DRAGOMAN_OFFLINE_CHILD")) {
        Reachability reachability(QStringLiteral("www.example.org:443"));
        EXPECT_EQ(reachability.currentReachabilityStatus(), Reachability::NotReachable);
        QSignalSpy changed(&reachability, &Reachability::reachabilityChanged);
        reachability.startNotifier();
        EXPECT_EQ(reachability.currentReachabilityStatus(), Reachability::NotReachable);
        QTest::qWait(4 * kProbeEveryMs);
        EXPECT_EQ(reachability.currentReachabilityStatus(), Reachability::NotReachable);
        EXPECT_EQ(changed.count(), 0);
        return;
    }
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("true")});
    if (!probe.waitForFinished(5000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no network namespace can be made here";

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DRAGOMAN_OFFLINE_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-rn"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()))});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
