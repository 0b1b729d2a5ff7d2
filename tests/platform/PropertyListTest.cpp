/*
 * Exercises PropertyList reading and writing: XML round trips, binary lists built byte by byte,
 * and refusal of malformed input. It also covers limits on depth, expansion, object count and file
 * size, the kinds of file read, and UTF-8, UTF-16 and UTF-32 text. binaryPlist, arrayOf and pairOf
 * assemble binary lists in memory from encoded objects, and writeSpreadBinaryList writes one of an
 * exact size to disk through FileKinds. A refusal shows in Result as an empty value with a
 * non-empty error, which for files also names the path and the reason.
 */
#include "platform/PropertyList.h"
#include "platform/PropertyListBounds.h"
#include "support/FileKinds.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <functional>
#include <limits>
#include <vector>

namespace {

// A binary property list of the given objects (each already encoded, references `refSize` bytes wide), the first
// the root.
QByteArray binaryPlist(const std::vector<QByteArray>& objects, int refSize = 1)
{
    // length decides only the offset width: 8 header bytes plus all objects, so offsets below
    // 0x10000 fit in 2 bytes. For the bomb below, 8 + 32 pairs of 3 bytes + a 2-byte string = 106,
    // giving 2-byte offsets.
    qsizetype length = 8;
    for (const QByteArray& object : objects)
        length += object.size();
    const int offsetSize = length < 0x10000 ? 2 : 4;
    // Writes the low `size` bytes of v, most significant first.
    auto bigEndian = [](quint64 v, int size) {
        QByteArray b(size, '\0');
        for (int i = size - 1; i >= 0; --i, v >>= 8)
            b[i] = char(v & 0xff);
        return b;
    };
    QByteArray out("bplist00");
    QByteArray table;
    for (const QByteArray& object : objects) {
        // Each entry is the object's start in out, taken before the object is appended, so the
        // first object sits at 8.
        table += bigEndian(quint64(out.size()), offsetSize);
        out += object;
    }
    const qsizetype tableOffset = out.size();
    out += table;
    // The 32-byte trailer: six zero bytes, offset width, reference width, then object count, root
    // index 0 and table offset as 8-byte big-endian numbers.
    QByteArray trailer(6, '\0');
    trailer.append(char(offsetSize)).append(char(refSize));
    trailer += bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(quint64(tableOffset), 8);
    return out + trailer;
}

// An array object of these references, each `refSize` bytes wide.
QByteArray arrayOf(const std::vector<quint32>& refs, int refSize = 1)
{
    QByteArray out;
    // Under 15 references the count sits in the marker's low four bits (2 references give 0xa2);
    // from 15 on, the long form below is used.
    if (refs.size() < 15) {
        out.append(char(0xa0 | refs.size()));
    } else {
        out.append("\xaf\x12", 2); // the count follows as a four-byte integer
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((refs.size() >> shift) & 0xff));
    }
    // References are big-endian in refSize bytes: 202 at width 2 becomes 0x00 0xca.
    for (quint32 ref : refs)
        for (int shift = (refSize - 1) * 8; shift >= 0; shift -= 8)
            out.append(char((ref >> shift) & 0xff));
    return out;
}

// An array of two references to the same object.
QByteArray pairOf(int child) { return QByteArray("\xa2", 1).append(char(child)).append(char(child)); }

// A binary list {"k": "v"} of exactly `size` bytes: its objects first, its offset table and trailer last, and
// between them a hole that nothing refers to and that takes no room on the disk.
bool writeSpreadBinaryList(const QString& path, qint64 size)
{
    const QByteArray objects = QByteArray("bplist00\xd1\x01\x02\x51k\x51v", 15); // dict at 8, key at 11, value at 13
    const QByteArray table("\0\0\0\x08\0\0\0\x0b\0\0\0\x0d", 12);                // three offsets of four bytes
    // The 12-byte table and 32-byte trailer take the last 44 bytes, so the file is exactly `size`
    // long; a size of 1000 puts the table at 956.
    const qint64 tableOffset = size - table.size() - 32;
    QByteArray trailer(6, '\0');
    trailer.append(char(4)).append(char(1));
    for (quint64 field : {quint64(3), quint64(0), quint64(tableOffset)})
        for (int shift = 56; shift >= 0; shift -= 8)
            trailer.append(char((field >> shift) & 0xff));
    // makeSparse gets the objects and the table offset; the tail is appended after, and success
    // needs all of it written.
    if (!FileKinds::makeSparse(path, objects, tableOffset))
        return false;
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(table + trailer) == table.size() + trailer.size();
}

class PropertyListTest : public AppTest {};

TEST_F(PropertyListTest, RoundTripsEveryValueKindThroughXml)
{
    // Covers escaped and non-ASCII text, bool, 64-bit integer, real, bytes holding NUL and 0xff, a
    // UTC date, a nested list with a map, and an empty string.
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
    // Only the original keys are compared, so extra keys in the result would go unnoticed.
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
        {"a NUL character in UTF-16", QByteArray("\xff\xfe<\0p\0>\0\0\0<\0/\0p\0>\0", 18)},
        {"a lone surrogate in UTF-16", QByteArray("\xfe\xff\0<\0p\0>\xd8\0\0<\0/\0p\0>", 18)},
        {"a code point beyond Unicode in UTF-32", QByteArray("\xff\xfe\0\0<\0\0\0\0\0\x11\0", 12)},
    };
    // Each case needs only an empty value and some error text; the wording is not checked.
    for (const auto& c : cases) {
        const PropertyList::Result read = PropertyList::readData(c.data);
        EXPECT_FALSE(read.value.has_value()) << c.what;
        EXPECT_FALSE(read.error.isEmpty()) << c.what;
    }
    // A missing file is refused as well; only the empty value is checked.
    EXPECT_FALSE(PropertyList::readFile(tempPath(QStringLiteral("absent.plist"))).value.has_value());
}

TEST_F(PropertyListTest, ReadingStaysBoundedWhateverTheInput)
{
    // Opens depth tags, then closes as many; the opening tag can be swapped for one whose quoted
    // attribute holds "/>".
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
    // Two chains of 200 arrays, the second ending in the first: walked once each, but 400 deep once expanded.
    std::vector<QByteArray> chains{arrayOf({2, 202}, 2), QByteArray("\x51x", 2)};
    // Object i leads to i + 1, except 201, which ends at the string (1), and 401, which leads back
    // to 2. From the root: 202 → … → 401 → 2 → … → 201 → the string, over 400 arrays deep.
    for (quint32 i = 2; i < 402; ++i)
        chains.push_back(arrayOf({i == 201 ? 1u : i == 401 ? 2u : i + 1}, 2));
    // The last entry is kMaxFileBytes - 14 spaces plus 15 bytes of markup (4 + 3 + 8), one byte
    // past the bound.
    const struct {
        const char* what;
        QByteArray data;
    } refused[] = {
        {"50,000-deep XML", nestedXml(50000)},
        {"nesting hidden behind quoted attributes", nestedXml(50000, "<array a=\"/>\">")},
        {"a binary list expanding to 2^32 objects", binaryPlist(bomb)},
        {"a binary list expanding to 100 MB", binaryPlist(wide)},
        {"a binary array that holds itself", binaryPlist({pairOf(0)})},
        {"a shared binary object reached again from deeper down", binaryPlist(chains, 2)},
        {"a list one byte over the bound, a comment all but its end",
         "<!--" + QByteArray(PropertyListBounds::kMaxFileBytes - 14, ' ') + "--><array/>"},
    };
    // Keeps the bomb small, so refusing it shows a limit on expansion, not on input size.
    EXPECT_LE(binaryPlist(bomb).size(), 256);
    for (const auto& c : refused) {
        QElapsedTimer clock;
        clock.start();
        const PropertyList::Result read = PropertyList::readData(c.data);
        EXPECT_FALSE(read.value.has_value()) << c.what;
        EXPECT_FALSE(read.error.isEmpty()) << c.what;
        EXPECT_LT(clock.elapsed(), 30000) << c.what; // unbounded, each takes hours or all the memory
    }

    // Within the bounds, nesting and sharing read as before.
    EXPECT_TRUE(PropertyList::readData(nestedXml(200)).value.has_value());
    // Ten levels of pairs over one string, 1024 leaves once expanded, must still read, with two
    // entries at the root.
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
    // The root may be a list or a map; summing both sizes lets either pass the 50 mark.
    EXPECT_GT(catalogue.value->toList().size() + catalogue.value->toMap().size(), 50);
}

TEST_F(PropertyListTest, NestingHiddenFromASimpleScanIsStillMeasured)
{
    // closings is 50,000 end tags of an element never opened; placed where a plain scan counts
    // them, they cancel the depth of deep.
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
    // Each case is refused with a reason; which check refuses it is not asserted.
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
    // A dictionary object followed by a key object and a value object, laid out by binaryPlist.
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
    // Keeps these lists tiny, so a refusal comes from the string content, not from size.
    EXPECT_LE(dictionary(plainKey, QByteArray("\x62\x00\x61\x00\x00", 5)).size(), 64);
    for (const auto& c : refused) {
        const PropertyList::Result read = PropertyList::readData(c.data);
        EXPECT_FALSE(read.value.has_value()) << c.what;
        EXPECT_FALSE(read.error.isEmpty()) << c.what;
    }
    // The same layout without a NUL reads, the UTF-16 value decoding to é.
    const PropertyList::Result read = PropertyList::readData(dictionary(plainKey, plainValue));
    ASSERT_TRUE(read.value.has_value()) << read.error.toStdString();
    EXPECT_EQ(read.value->toMap().value(QStringLiteral("k")).toString(), QStringLiteral("é"));
}

TEST_F(PropertyListTest, BinaryListsReadInLinearTime)
{
    // One array of 199,998 references to one string, just under the bound on objects: reading it must not walk
    // the array from its start for each item.
    const int count = 199998;
    const QByteArray name = QByteArray(1, char(0x58)) + "Dragoman"; // an ASCII string of 8
    // At reference width 1 the array is 199,998 bytes plus a 5-byte head; with the 9-byte name the
    // length reaches 200,020, so offsets take 4 bytes.
    const QByteArray data = binaryPlist({arrayOf(std::vector<quint32>(count, 1)), name});
    QElapsedTimer clock;
    clock.start();
    const PropertyList::Result read = PropertyList::readData(data);
    // Only the read is timed; converting to a list afterwards is not.
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(read.value.has_value()) << read.error.toStdString();
    const QVariantList list = read.value->toList();
    ASSERT_EQ(list.size(), count);
    EXPECT_EQ(list.back().toString(), QStringLiteral("Dragoman"));
    // Walked item by item from the start, this takes many minutes; read in one pass, about a second here.
    EXPECT_LT(elapsed, 60000);
}

TEST_F(PropertyListTest, XmlReadsEveryElementOfTheVocabulary)
{
    // Wraps each value in a root array and returns its first item, or an invalid QVariant after a
    // failed EXPECT naming the XML.
    auto read = [](const QByteArray& value) {
        const PropertyList::Result r = PropertyList::readData("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                              "<plist version=\"1.0\"><array>"
                                                              + value + "</array></plist>");
        EXPECT_TRUE(r.value.has_value()) << value.toStdString() << ": " << r.error.toStdString();
        return r.value ? r.value->toList().value(0) : QVariant();
    };
    // Entities decode and comments and processing instructions drop out of strings, while CDATA
    // stays literal. Strings keep whitespace that integers trim, integers may be signed
    // hexadecimal, and base64 may hold whitespace. A repeated key keeps the later value, and
    // <key/> gives an empty-string key.
    const struct {
        const char* xml;
        QVariant expected;
    } cases[] = {
        {"<string>a &amp; &lt;b&gt; &quot;c&apos; &#x41;&#66;&#x65e5;</string>", QStringLiteral("a & <b> \"c' AB日")},
        {"<string>x<!-- note -->y<![CDATA[<z/> &amp;]]><?pi?></string>", QStringLiteral("xy<z/> &amp;")},
        {"<string>  kept \n as written </string>", QStringLiteral("  kept \n as written ")},
        {"<string/>", QString("")},
        {"<integer> 42 </integer>", qint64(42)},
        {"<integer>-9223372036854775808</integer>", std::numeric_limits<qint64>::min()},
        {"<integer>+0x1F</integer>", qint64(31)},
        {"<real>0.25</real>", 0.25},
        {"<real>-1e3</real>", -1000.0},
        {"<true/>", true},
        {"<false></false>", false},
        {"<date>2024-05-06T07:08:09Z</date>", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)},
        {"<data>\n\tAAH/\n\tZm9v\n</data>", QByteArray("\x00\x01\xff", 3) + "foo"},
        {"<data></data>", QByteArray()},
        {"<dict><key>a</key><string>1</string><key/><true/><key>a</key><string>2</string></dict>",
         QVariantMap{{QStringLiteral("a"), QStringLiteral("2")}, {QString(""), true}}},
        {"<array><array/><dict/><array><integer>1</integer></array></array>",
         QVariantList{QVariantList{}, QVariantMap{}, QVariantList{qint64(1)}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.xml), c.expected) << c.xml;

    // The root may stand without <plist> around it.
    const PropertyList::Result bare = PropertyList::readData("<dict><key>k</key><string>v</string></dict>");
    ASSERT_TRUE(bare.value.has_value()) << bare.error.toStdString();
    EXPECT_EQ(bare.value->toMap().value(QStringLiteral("k")).toString(), QStringLiteral("v"));
}

TEST_F(PropertyListTest, XmlThatIsNoPropertyListIsRefusedWithAReason)
{
    auto document = [](const QByteArray& body) { return "<?xml version=\"1.0\"?><plist>" + body + "</plist>"; };
    // Covers structure (unknown elements, key and value order, loose text, roots), value syntax
    // (integers past 64 bits, reals, dates, base64) and entities, which are refused whether
    // declared inside or outside.
    const struct {
        const char* what;
        QByteArray data;
    } refused[] = {
        {"an unknown element", document("<dict><key>a</key><set/></dict>")},
        {"a value without a key", document("<dict><string>v</string></dict>")},
        {"two keys in a row", document("<dict><key>a</key><key>b</key><string>v</string></dict>")},
        {"a key without a value", document("<dict><key>a</key></dict>")},
        {"a key in an array", document("<array><key>a</key></array>")},
        {"text between values", document("<array>loose<string>v</string></array>")},
        {"an element inside a string", document("<array><string>a<b/>c</string></array>")},
        {"two roots", document("<array/><array/>")},
        {"no root", document("")},
        {"a plist inside a plist", document("<array><plist/></array>")},
        {"an integer that is not one", document("<array><integer>12abc</integer></array>")},
        {"an integer beyond 64 bits", document("<array><integer>9223372036854775808</integer></array>")},
        {"a real that is not one", document("<array><real>half</real></array>")},
        {"a true with text", document("<array><true>no</true></array>")},
        {"a date that is not one", document("<array><date>yesterday</date></array>")},
        {"data that is not base64", document("<array><data>!!!</data></array>")},
        {"an undeclared entity", document("<array><string>&name;</string></array>")},
        {"an entity of an outside definition",
         "<?xml version=\"1.0\"?><!DOCTYPE plist SYSTEM \"file:///etc/passwd\"><plist><array><string>&x;</string>"
         "</array></plist>"},
        {"an entity declared inside", "<!DOCTYPE plist [<!ENTITY x \"y\">]><plist><array><string>&x;</string>"
                                      "</array></plist>"},
        {"an outside entity declared inside",
         "<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><plist><array><string>&x;</string>"
         "</array></plist>"},
    };
    for (const auto& c : refused) {
        const PropertyList::Result read = PropertyList::readData(c.data);
        EXPECT_FALSE(read.value.has_value()) << c.what;
        EXPECT_FALSE(read.error.isEmpty()) << c.what;
    }
}

TEST_F(PropertyListTest, XmlIsReadAsMeasuredWhateverHidesTheNesting)
{
    // Markup in a comment after a quote that only an XML reader reads as quoted: the nesting is commented out,
    // and the list is the dictionary after it, at any depth of what the comment holds.
    auto hidden = [](const QByteArray& opening, int depth) {
        return opening + "<!-- \">" + QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth)
               + " --><dict><key>k</key><string>v</string></dict></plist>";
    };
    const struct {
        const char* what;
        QByteArray opening;
    } cases[] = {
        {"a quote in a single-quoted attribute", "<plist x='\"'>"},
        {"a quote in a processing instruction", "<?x \"?><plist>"},
        {"a quote in a single-quoted identifier", "<!DOCTYPE plist SYSTEM 'x\"'><plist>"},
    };
    for (const auto& c : cases) {
        // 257 and 100,000 levels: whatever depth the comment holds, the dictionary after it must
        // read.
        for (int depth : {257, 100000}) {
            const PropertyList::Result read = PropertyList::readData(hidden(c.opening, depth));
            ASSERT_TRUE(read.value.has_value()) << c.what << " " << depth << ": " << read.error.toStdString();
            EXPECT_EQ(read.value->toMap(), (QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}})) << c.what;
        }
    }
}

TEST_F(PropertyListTest, XmlListsKeepToTheBoundsOfBinaryOnes)
{
    auto table = [](int keys) {
        QByteArray out = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
        for (int i = 0; i < keys; ++i)
            out += "<key>K" + QByteArray::number(i) + "</key><string>Text</string>\n";
        return out + "</dict></plist>";
    };
    // A string table of 300,000 keys (10.7 MB) passes the bound on objects.
    const QByteArray huge = table(300000);
    // Kept under the 32 MiB file bound named below, so the refusal comes from the object count, as
    // its message must say.
    EXPECT_GT(huge.size(), 10'000'000);
    const PropertyList::Result refused = PropertyList::readData(huge);
    EXPECT_FALSE(refused.value.has_value());
    EXPECT_TRUE(refused.error.contains(QStringLiteral("more than 200000"))) << refused.error.toStdString();

    const PropertyList::Result within = PropertyList::readData(table(90000));
    ASSERT_TRUE(within.value.has_value()) << within.error.toStdString();
    EXPECT_EQ(within.value->toMap().size(), 90000);
}

TEST_F(PropertyListTest, OnlyARegularFileWithinTheBoundIsRead)
{
    const QString path = tempPath(QStringLiteral("kinds/list.plist"));
    const QString plain = tempPath(QStringLiteral("plain.plist"));
    ASSERT_TRUE(PropertyList::writeXmlFile(plain, QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}));
    const qint64 bound = PropertyListBounds::kMaxFileBytes;
    struct Case {
        const char* what;
        std::function<bool(const QString&)> make;
        const char* refusal; // nullptr: read as {"k": "v"}
    };
    std::vector<Case> cases;
    // Each kind FileKinds::notRegularFiles lists must be refused as not a regular file.
    for (const FileKinds::Kind& kind : FileKinds::notRegularFiles())
        cases.push_back({kind.what, kind.make, "is not a regular file"});
    // A dangling link is refused at open, while a link to the plain file reads through to its
    // contents.
    cases.push_back(
        {"a link to nothing", [](const QString& p) { return FileKinds::makeLink(p, p + ".gone"); }, "cannot open"});
    cases.push_back({"a link to a regular file", [&](const QString& p) { return FileKinds::makeLink(p, plain); }});
    // Exactly kMaxFileBytes reads and one byte more is refused; both use the spread list, so
    // neither fills the disk.
    cases.push_back({"a list exactly at the bound", [&](const QString& p) { return writeSpreadBinaryList(p, bound); }});
    cases.push_back({"a list one byte over the bound",
                     [&](const QString& p) { return writeSpreadBinaryList(p, bound + 1); }, "is larger than 32 MiB"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make(path));
        const PropertyList::Result read = PropertyList::readFile(path);
        if (!c.refusal) {
            ASSERT_TRUE(read.value.has_value()) << read.error.toStdString();
            EXPECT_EQ(read.value->toMap(), (QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}));
            continue;
        }
        EXPECT_FALSE(read.value.has_value());
        // A refusal must name both the path and its reason.
        EXPECT_TRUE(read.error.contains(path)) << read.error.toStdString();
        EXPECT_TRUE(read.error.contains(QLatin1String(c.refusal))) << read.error.toStdString();
    }
}

TEST_F(PropertyListTest, TextListsReadAlikeInEveryUnicodeEncoding)
{
    const QString body = QStringLiteral("<plist version=\"1.0\"><dict><key>greeting</key><string>Grüße 日本 😀</string>"
                                        "<key>n</key><integer>7</integer></dict></plist>");
    const QVariantMap expected{{QStringLiteral("greeting"), QStringLiteral("Grüße 日本 😀")},
                               {QStringLiteral("n"), qint64(7)}};
    using Encoding = QStringConverter::Encoding;
    // Mixes a byte-order mark alone, a declaration alone, and both; the unmarked UTF-16 cases
    // depend on the declared name.
    const struct {
        const char* what;
        Encoding encoding;
        const char* declared; // in the prolog; nullptr for none
        bool mark;
    } cases[] = {
        {"UTF-8", Encoding::Utf8, "UTF-8", false},
        {"UTF-8 with a byte-order mark", Encoding::Utf8, nullptr, true},
        {"UTF-16 LE with a byte-order mark", Encoding::Utf16LE, "UTF-16", true},
        {"UTF-16 BE with a byte-order mark", Encoding::Utf16BE, nullptr, true},
        {"UTF-32 LE with a byte-order mark", Encoding::Utf32LE, "UTF-32", true},
        {"UTF-32 BE with a byte-order mark", Encoding::Utf32BE, "UTF-32", true},
        {"UTF-16 LE declared in the prolog", Encoding::Utf16LE, "UTF-16", false},
        {"UTF-16 BE declared in the prolog", Encoding::Utf16BE, "UTF-16BE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString prolog =
            c.declared ? QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QLatin1String(c.declared))
                       : QString();
        // WriteBom makes the encoder put the byte-order mark first; Default writes none.
        QStringEncoder encoder(c.encoding, c.mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        const QByteArray bytes = encoder.encode(prolog + body);
        // Every case truncates and rewrites the same temporary file.
        const QString path = tempPath(QStringLiteral("encoded.plist"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const PropertyList::Result read = PropertyList::readFile(path);
        ASSERT_TRUE(read.value.has_value()) << read.error.toStdString();
        EXPECT_EQ(read.value->toMap(), expected);
    }

    // An 8-bit encoding declared in the prolog still decodes the text.
    const PropertyList::Result latin1 =
        PropertyList::readData("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><array><string>Gr\xfc\xdf"
                               "e</string></array></plist>");
    ASSERT_TRUE(latin1.value.has_value()) << latin1.error.toStdString();
    EXPECT_EQ(latin1.value->toList(), QVariantList{QStringLiteral("Grüße")});
}

// Wide text that no encoder makes: a lone surrogate in UTF-16, a surrogate or a value past U+10FFFF in UTF-32, a
// character cut short at the end. Qt's decoders pass them on; the list is refused, saying why.
TEST_F(PropertyListTest, InvalidUtf16AndUtf32TextIsRefusedWithItsReason)
{
    using Encoding = QStringConverter::Encoding;
    // The list around a string, each part encoded apart so that a raw code unit can go between them.
    auto list = [](Encoding encoding, bool mark, const QByteArray& inside) {
        // Only the head may carry the mark; the tail is encoded with no flags, so the raw units
        // sit between two well-formed parts.
        QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        QByteArray out = encoder.encode(QStringLiteral("<plist><array><string>a"));
        out += inside;
        return out + QStringEncoder(encoding).encode(QStringLiteral("b</string></array></plist>"));
    };
    // Byte positions count from the file start, mark included: "<plist><array><string>a" is 23
    // characters, so 46 bytes in UTF-16 plus a 2-byte mark gives 48, and 92 in UTF-32 plus 4 gives
    // 96.
    const struct {
        const char* what;
        QByteArray data;
        const char* reason;
    } cases[] = {
        {"UTF-16 LE, a high surrogate alone", list(Encoding::Utf16LE, true, QByteArray("\x00\xd8", 2)),
         "not valid UTF-16LE text: a lone surrogate, U+D800 at byte 48"},
        {"UTF-16 BE, a low surrogate alone", list(Encoding::Utf16BE, false, QByteArray("\xdc\x00", 2)),
         "not valid UTF-16BE text: a lone surrogate, U+DC00 at byte 46"},
        {"UTF-16 LE, two high surrogates", list(Encoding::Utf16LE, false, QByteArray("\x00\xd8\x01\xd8\x00\xdc", 6)),
         "not valid UTF-16LE text: a lone surrogate, U+D800 at byte 46"},
        {"UTF-16 LE, a high surrogate at the end", list(Encoding::Utf16LE, false, {}) + QByteArray("\x3d\xd8", 2),
         "a lone surrogate, U+D83D at byte"},
        {"UTF-16 BE, half a character at the end", list(Encoding::Utf16BE, true, {}) + QByteArray("\x00", 1),
         "not valid UTF-16BE text: it ends inside a character"},
        {"UTF-32 LE, past U+10FFFF", list(Encoding::Utf32LE, true, QByteArray("\x00\x00\x11\x00", 4)),
         "not valid UTF-32LE text: a value past U+10FFFF, U+110000 at byte 96"},
        {"UTF-32 BE, far past U+10FFFF", list(Encoding::Utf32BE, false, QByteArray("\x04\x00\xd7\xc0", 4)),
         "not valid UTF-32BE text: a value past U+10FFFF, U+400D7C0 at byte 92"},
        {"UTF-32 LE, a surrogate", list(Encoding::Utf32LE, false, QByteArray("\x00\xd8\x00\x00", 4)),
         "not valid UTF-32LE text: a surrogate, U+D800 at byte 92"},
        {"UTF-32 BE, a character cut short", list(Encoding::Utf32BE, true, {}) + QByteArray("\x00\x00", 2),
         "not valid UTF-32BE text: it ends inside a character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = tempPath(QStringLiteral("wide.plist"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.data);
        file.close();
        const PropertyList::Result read = PropertyList::readFile(path);
        EXPECT_FALSE(read.value.has_value());
        // The message starts with the path, then gives the reason with its code point and byte
        // position.
        EXPECT_TRUE(read.error.startsWith(path)) << read.error.toStdString();
        EXPECT_TRUE(read.error.contains(QLatin1String(c.reason))) << read.error.toStdString();
    }
    // A pair of surrogates is one character, read as such.
    const PropertyList::Result pair =
        PropertyList::readData(list(Encoding::Utf16LE, true, QByteArray("\x3d\xd8\x00\xde", 4)));
    ASSERT_TRUE(pair.value.has_value()) << pair.error.toStdString();
    EXPECT_EQ(pair.value->toList(), QVariantList{QStringLiteral("a😀b")});
}

} // namespace
