#include "platform/PropertyList.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <vector>

namespace {

// A binary property list of the given objects (each already encoded, references one byte wide), the first the root.
QByteArray binaryPlist(const std::vector<QByteArray>& objects)
{
    QByteArray out("bplist00");
    QByteArray table;
    for (const QByteArray& object : objects) {
        table.append(char(out.size() >> 8)).append(char(out.size() & 0xff));
        out += object;
    }
    const qsizetype tableOffset = out.size();
    out += table;
    QByteArray trailer(6, '\0');
    trailer.append(char(2)).append(char(1)); // offsets of two bytes, references of one
    auto be64 = [](quint64 v) {
        QByteArray b(8, '\0');
        for (int i = 7; i >= 0; --i, v >>= 8)
            b[i] = char(v & 0xff);
        return b;
    };
    trailer += be64(objects.size()) + be64(0) + be64(quint64(tableOffset));
    return out + trailer;
}

// An array of two references to the same object.
QByteArray pairOf(int child) { return QByteArray("\xa2", 1).append(char(child)).append(char(child)); }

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

TEST_F(PropertyListTest, ReadingStaysBoundedWhateverTheInput)
{
    auto nestedXml = [](int depth, const char* open = "<array>") {
        return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">") + QByteArray(open).repeated(depth)
               + QByteArray("</array>").repeated(depth) + "</plist>";
    };
    // 32 arrays, each holding the next one twice, over one string: 2^32 strings once expanded, in 152 bytes.
    std::vector<QByteArray> bomb;
    for (int i = 0; i < 32; ++i)
        bomb.push_back(pairOf(i + 1));
    bomb.push_back(QByteArray("\x51x", 2));
    // A fan of a 1 MB string referenced 100 times: 100 MB of text once expanded.
    std::vector<QByteArray> wide{QByteArray("\xaf\x10\x64", 3).append(QByteArray(100, char(1))),
                                 QByteArray("\x5f\x12\x00\x10\x00\x00", 6) + QByteArray(1 << 20, 'a')};
    const struct {
        const char* what;
        QByteArray data;
    } refused[] = {
        {"50,000-deep XML", nestedXml(50000)},
        {"nesting hidden behind quoted attributes", nestedXml(50000, "<array a=\"/>\">")},
        {"a binary list expanding to 2^32 objects", binaryPlist(bomb)},
        {"a binary list expanding to 100 MB", binaryPlist(wide)},
        {"a binary array that holds itself", binaryPlist({pairOf(0)})},
    };
    EXPECT_LE(binaryPlist(bomb).size(), 256);
    for (const auto& c : refused) {
        QElapsedTimer clock;
        clock.start();
        const PropertyList::Result read = PropertyList::readData(c.data);
        EXPECT_FALSE(read.value.has_value()) << c.what;
        EXPECT_FALSE(read.error.isEmpty()) << c.what;
        EXPECT_LT(clock.elapsed(), 5000) << c.what;
    }

    // Within the bounds, nesting and sharing read as before.
    EXPECT_TRUE(PropertyList::readData(nestedXml(200)).value.has_value());
    std::vector<QByteArray> shared;
    for (int i = 0; i < 10; ++i)
        shared.push_back(pairOf(i + 1));
    shared.push_back(QByteArray("\x51x", 2));
    const PropertyList::Result read = PropertyList::readData(binaryPlist(shared));
    ASSERT_TRUE(read.value.has_value()) << read.error.toStdString();
    EXPECT_EQ(read.value->toList().size(), 2);
    // The catalogue the app ships in binary form reads whole.
    const PropertyList::Result catalogue =
        PropertyList::readFile(TestEnvironment::builtResources() + QStringLiteral("/Languages.plist"));
    ASSERT_TRUE(catalogue.value.has_value()) << catalogue.error.toStdString();
    EXPECT_GT(catalogue.value->toList().size() + catalogue.value->toMap().size(), 50);
}

TEST_F(PropertyListTest, NestingHiddenFromASimpleScanIsStillMeasured)
{
    const QByteArray deep = QByteArray("<array>").repeated(50000) + QByteArray("</array>").repeated(50000);
    const QByteArray closings = QByteArray("</a>").repeated(50000);
    auto document = [](const QByteArray& prolog, const QByteArray& body) {
        return "<?xml version=\"1.0\"?>" + prolog + "<plist version=\"1.0\">" + body + "</plist>";
    };
    const struct {
        const char* what;
        QByteArray data;
    } refused[] = {
        {"closing tags in an internal subset", document("<!DOCTYPE plist [" + closings + "]>", deep)},
        {"an internal subset ending early for the reader",
         document("<!DOCTYPE plist [<!ENTITY e \"]>" + deep + "\">]>", "<array/>")},
        {"markup in a quoted identifier", document("<!DOCTYPE plist SYSTEM \">" + deep + "\">", "<array/>")},
        {"a bracket in a quoted identifier", document("<!DOCTYPE plist SYSTEM \"[\">", "<!-- ]>" + deep + " -->")},
        {"closing tags in a comment", document("<!--" + closings + "-->", deep)},
        {"closing tags in character data", document({}, "<string><![CDATA[" + closings + "]]></string>" + deep)},
        {"closing tags in a processing instruction", document("<?x " + closings + "?>", deep)},
        {"not well-formed", document({}, "<array><dict></array></dict>")},
    };
    for (const auto& c : refused) {
        const PropertyList::Result read = PropertyList::readData(c.data);
        EXPECT_FALSE(read.value.has_value()) << c.what;
        EXPECT_FALSE(read.error.isEmpty()) << c.what;
    }

    // Comments, character data and the usual document type read as before.
    const QByteArray usual = document(
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
        "<dict><!-- </dict> --><key>k</key><string><![CDATA[<a>]]></string></dict>");
    const PropertyList::Result read = PropertyList::readData(usual);
    ASSERT_TRUE(read.value.has_value()) << read.error.toStdString();
    EXPECT_EQ(read.value->toMap().value(QStringLiteral("k")).toString(), QStringLiteral("<a>"));
}

TEST_F(PropertyListTest, ANulInsideABinaryStringIsRefusedNotAborted)
{
    auto dictionary = [](const QByteArray& key, const QByteArray& value) {
        return binaryPlist({QByteArray("\xd1\x01\x02", 3), key, value});
    };
    const QByteArray plainKey("\x51k", 2);
    const QByteArray plainValue("\x61\x00\xe9", 3); // "é" in UTF-16
    const struct {
        const char* what;
        QByteArray data;
    } refused[] = {
        {"a UTF-16 value", dictionary(plainKey, QByteArray("\x62\x00\x61\x00\x00", 5))},
        {"a UTF-16 key", dictionary(QByteArray("\x62\x00\x00\x00k", 5), plainValue)},
        {"an ASCII value", dictionary(plainKey, QByteArray("\x52\x61\x00", 3))},
        {"a UTF-16 string running past its file", dictionary(plainKey, QByteArray("\x6f\x10\x7f\x00", 4))},
    };
    EXPECT_LE(dictionary(plainKey, QByteArray("\x62\x00\x61\x00\x00", 5)).size(), 64);
    for (const auto& c : refused) {
        const PropertyList::Result read = PropertyList::readData(c.data);
        EXPECT_FALSE(read.value.has_value()) << c.what;
        EXPECT_FALSE(read.error.isEmpty()) << c.what;
    }
    const PropertyList::Result read = PropertyList::readData(dictionary(plainKey, plainValue));
    ASSERT_TRUE(read.value.has_value()) << read.error.toStdString();
    EXPECT_EQ(read.value->toMap().value(QStringLiteral("k")).toString(), QStringLiteral("é"));
}

} // namespace
