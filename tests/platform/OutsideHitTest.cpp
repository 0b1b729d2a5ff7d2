/*
 * Drives OutsideHit::send against a LoopbackHttpServer on this machine, the target read each time
 * from the UserDefaults key named in the call. The tests check which host settings lead to a
 * request and with what path, that a 302 answer is not followed, and that a reply body that never
 * ends is cut off. send returns whether a request was sent. The tests then wait on the server for
 * it to arrive and inspect what it recorded.
 */
#include "platform/outside/OutsideHit.h"
#include "platform/UserDefaults.h"
#include "support/LoopbackHttpServer.h"
#include "support/ReplyFloods.h"
#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QTest>

namespace {

class OutsideHitTest : public AppTest {};

TEST_F(OutsideHitTest, ReportsTakeTheServicesAddressRulesAndJoinPathsWithOneSlash)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    const QString base = server.baseUrl().toString();
    // "/api" and "/api/" both give "/api/collect" and a bare base gives "/collect": the base path
    // and the route meet at one slash.
    const struct {
        QString setting;
        bool sent;
        const char* path;
    } cases[] = {
        {base + QStringLiteral("/api"), true, "/api/collect"},
        {base + QStringLiteral("/api/"), true, "/api/collect"},
        {base, true, "/collect"},
        // Plain http beyond this machine, other schemes and user parts are refused.
        {QStringLiteral("http://reports.example/api"), false, ""},
        {QStringLiteral("ftp://127.0.0.1/api"), false, ""},
        {QStringLiteral("https://user:pw@reports.example"), false, ""},
    };
    for (const auto& c : cases) {
        // Counted before each case, so the wait below is for this case's request, not one left by
        // an earlier case.
        const qsizetype before = server.requests().size();
        UserDefaults::standard().setObject(QStringLiteral("AnalyticsHost"), c.setting);
        EXPECT_EQ(OutsideHit::send(QStringLiteral("AnalyticsHost"), QStringLiteral("collect"), QUrlQuery()), c.sent)
            << c.setting.toStdString();
        if (c.sent) {
            ASSERT_TRUE(server.waitForRequests(int(before) + 1)) << c.setting.toStdString();
            EXPECT_EQ(server.requests().last().path, QByteArray(c.path)) << c.setting.toStdString();
        }
    }
}

TEST_F(OutsideHitTest, ARedirectIsNotFollowed)
{
    LoopbackHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.setHandler([&](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response r;
        r.status = 302;
        r.headers.append({"Location", (elsewhere.baseUrl().toString() + QStringLiteral("/stolen")).toLatin1()});
        return r;
    });
    UserDefaults::standard().setObject(QStringLiteral("AppEventsHost"), server.baseUrl().toString());
    ASSERT_TRUE(OutsideHit::send(QStringLiteral("AppEventsHost"), QStringLiteral("activities"), QUrlQuery()));
    ASSERT_TRUE(server.waitForRequests(1));
    // Nothing signals a redirect not taken, so a fixed 300 ms pause gives a followed one time to
    // reach the other server.
    QTest::qWait(300);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(OutsideHitTest, AnEndlessAnswerIsCutOffSoon)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    UserDefaults::standard().setObject(QStringLiteral("AppEventsHost"), server.baseUrl().toString());
    // Each flood from ReplyFloods::unannounced, given the body "{}" and 200 MiB, is served in turn
    // on the same server.
    for (const ReplyFloods::Flood& flood : ReplyFloods::unannounced("{}", 200LL * 1024 * 1024)) {
        // The handler captures the loop variable by reference; it is used only while this
        // iteration runs.
        server.setHandler([&](const LoopbackHttpServer::Request&) { return flood.response; });
        const qint64 before = server.bodyBytesWritten();
        const qsizetype sent = server.requests().size();
        ASSERT_TRUE(OutsideHit::send(QStringLiteral("AppEventsHost"), QStringLiteral("activities"), QUrlQuery()));
        ASSERT_TRUE(server.waitForRequests(int(sent) + 1)) << flood.how;
        QDeadlineTimer deadline(20000);
        // Pumps events in 20 ms waits until the client has closed its connections or 20 seconds
        // have passed.
        while (server.openConnections() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        EXPECT_EQ(server.openConnections(), 0) << flood.how;
        EXPECT_EQ(server.requests().last().headers.value("accept-encoding"), "identity") << flood.how;
        // Body bytes sent for this flood must stay under 64 KiB plus ReplyFloods::kInFlightBytes
        // of slack.
        EXPECT_LT(server.bodyBytesWritten() - before, 64 * 1024 + ReplyFloods::kInFlightBytes) << flood.how;
    }
}

}
