#include "platform/PropertyList.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QFile>

namespace {

class PropertyListTest : public AppTest {};

TEST_F(PropertyListTest, RoundTripsEveryValueKindThroughXml)
{
    const QVariantMap original{
        {QStringLiteral("text"), QStringLiteral("Grüße & <tags> 日本")},
        {QStringLiteral("flag"), true},
        {QStringLiteral("count"), qint64(42)},
        {QStringLiteral("ratio"), 0.25},
        {QStringLiteral("bytes"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("when"), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)},
        {QStringLiteral("list"),
         QVariantList{QStringLiteral("a"), qint64(1), QVariantMap{{QStringLiteral("k"), false}}}},
        {QStringLiteral("empty"), QString("")},
    };
    const QString path = tempPath(QStringLiteral("round.plist"));
    ASSERT_TRUE(PropertyList::writeXmlFile(path, original));
    const PropertyList::Result read = PropertyList::readFile(path);
    ASSERT_TRUE(read.value.has_value()) << read.error.toStdString();
    const QVariantMap back = read.value->toMap();
    for (auto it = original.begin(); it != original.end(); ++it)
        EXPECT_EQ(back.value(it.key()), it.value()) << it.key().toStdString();
}

TEST_F(PropertyListTest, ReadsBinaryPropertyLists)
{
    // Made with plistlib: {"name": "Dragoman", "n": 3, "on": True}
    const QByteArray binary =
        QByteArray::fromHex("62706c6973743030d3010203040506516e546e616d65526f6e100358447261676f6d616e09080f1116191b24"
                            "0000000000000101000000000000000700000000000000000000000000000025");
    const PropertyList::Result read = PropertyList::readData(binary);
    ASSERT_TRUE(read.value.has_value()) << read.error.toStdString();
    const QVariantMap map = read.value->toMap();
    EXPECT_EQ(map.value(QStringLiteral("name")).toString(), QStringLiteral("Dragoman"));
    EXPECT_EQ(map.value(QStringLiteral("n")).toLongLong(), 3);
    EXPECT_EQ(map.value(QStringLiteral("on")).toBool(), true);
}

TEST_F(PropertyListTest, RejectsBrokenInputWithAReason)
{
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated xml", QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key><string>b")},
        {"plain text", QByteArray("hello world")},
        {"scalar root", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><integer>3</integer></plist>")},
        {"bad binary", QByteArray("bplist00\xde\xad\xbe\xef", 12)},
        {"embedded nul", QByteArray("<plist>\0</plist>", 16)},
    };
    for (const auto& c : cases) {
        const PropertyList::Result read = PropertyList::readData(c.data);
        EXPECT_FALSE(read.value.has_value()) << c.what;
        EXPECT_FALSE(read.error.isEmpty()) << c.what;
    }
    EXPECT_FALSE(PropertyList::readFile(tempPath(QStringLiteral("absent.plist"))).value.has_value());
}

} // namespace
