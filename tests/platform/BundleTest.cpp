#include "platform/Bundle.h"
#include "platform/PropertyListBounds.h"
#include "platform/ui/Storyboard.h"
#include "support/FileKinds.h"
#include "support/KeptWarnings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <functional>
#include <plist/plist.h>

namespace {

class BundleTest : public AppTest {};

TEST_F(BundleTest, FindsResourcesByNameAndTypeInsideTheBundleOnly)
{
    const QString root = makeBundle({{QStringLiteral("sounds/beep.wav"), QByteArray("RIFF")}}, false);
    QFile outside(tempPath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    useBundle(root);
    const Bundle& bundle = Bundle::main();
    EXPECT_EQ(bundle.pathForResource(QStringLiteral("beep"), QStringLiteral("wav"), QStringLiteral("sounds")),
              QDir(root).canonicalPath() + QStringLiteral("/sounds/beep.wav"));
    EXPECT_TRUE(
        bundle.pathForResource(QStringLiteral("beep"), QStringLiteral("mp3"), QStringLiteral("sounds")).isEmpty());
    EXPECT_TRUE(bundle.pathForResource(QStringLiteral("../secret"), QStringLiteral("txt")).isEmpty());
    EXPECT_TRUE(bundle.pathForResource(QStringLiteral("sounds"), QString()).isEmpty()); // a folder is no resource
    EXPECT_TRUE(bundle.pathForResource(QString(), QStringLiteral("wav")).isEmpty());
}

TEST_F(BundleTest, ReadsTheShippedInformationFile)
{
    EXPECT_EQ(Bundle::main().bundleIdentifier(), QStringLiteral("org.dragoman.Dragoman.desktop"));
    EXPECT_FALSE(Bundle::main().shortVersion().isEmpty());
    EXPECT_TRUE(Bundle::main().objectForInfoDictionaryKey(QStringLiteral("FacebookAppID")).isValid());
}

TEST_F(BundleTest, PrefersRegionalThenLanguageThenEnglishTables)
{
    useBundle(makeBundle({{QStringLiteral("pt-BR.lproj/T.strings"), QByteArray()},
                          {QStringLiteral("pt.lproj/T.strings"), QByteArray()},
                          {QStringLiteral("de.lproj/T.strings"), QByteArray()}},
                         false),
              {QStringLiteral("pt-BR"), QStringLiteral("de-AT")});
    EXPECT_EQ(Bundle::main().preferredLocalizations(),
              (QStringList{QStringLiteral("pt-BR"), QStringLiteral("pt"), QStringLiteral("de"), QStringLiteral("en"),
                           QStringLiteral("Base")}));
}

// The resources the readers below read whole, each with what a reader gives when its file is there and when not.
struct Reader {
    const char* file;
    std::function<QVariant()> value;
    QVariant shipped;
    QVariant fallback;
};

std::vector<Reader> readers()
{
    return {
        {"Info.plist", [] { return QVariant(Bundle::main().bundleIdentifier()); },
         QStringLiteral("org.dragoman.Dragoman.desktop"), QString()},
        {"en.lproj/Dragoman.strings",
         [] {
             return QVariant(Bundle::main().localizedString(QStringLiteral("NoInternetDetail"), QString(),
                                                            QStringLiteral("Dragoman")));
         },
         QStringLiteral("No Internet connection. Please check your network and try again."),
         QStringLiteral("NoInternetDetail")},
        {"storyboards/Dragoman/Storyboard.plist",
         [] { return QVariant(Storyboard(QStringLiteral("Dragoman")).hasSegue(QStringLiteral("Second"))); }, true,
         false},
    };
}

// A bundle of just those files, as they ship, in a folder of its own: a refused file is warned about once a run,
// and each case names a file of its own.
QString smallBundle(const QString& root)
{
    for (const Reader& reader : readers()) {
        const QString path = QDir(root).filePath(QLatin1String(reader.file));
        QDir().mkpath(QFileInfo(path).path());
        QFile::copy(QDir(TestEnvironment::sourceResources()).filePath(QLatin1String(reader.file)), path);
    }
    return root;
}

// The shipped list in binary form, as the readers take it too.
QByteArray binaryForm(const QString& xmlPath)
{
    QFile file(xmlPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray xml = file.readAll();
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &binary, &length);
    QByteArray out(binary, static_cast<qsizetype>(length));
    std::free(binary);
    plist_free(root);
    return out;
}

// A device, a FIFO without a writer or a file over the bound, put where the app reads a resource whole, is refused
// at once with a warning naming it; the reader goes on as with a missing file. The same list at the bound is read.
TEST_F(BundleTest, AResourceThatIsNoRegularFileOrTooLargeIsRefusedAsAnUnreadableOne)
{
    struct Kind {
        const char* what;
        std::function<bool(const QString& path, const QString& copy)> make;
        bool read;
    };
    const qint64 bound = PropertyListBounds::kMaxFileBytes;
    std::vector<Kind> kinds;
    for (const FileKinds::Kind& kind : FileKinds::notRegularFilesAt(tempPath(QStringLiteral("bundle-0/Info.plist"))))
        kinds.push_back(
            {kind.what, [make = kind.make](const QString& path, const QString&) { return make(path); }, false});
    kinds.push_back({"the shipped list at the bound",
                     [bound](const QString& path, const QString& copy) {
                         return FileKinds::makeSpreadList(path, binaryForm(copy), bound);
                     },
                     true});
    kinds.push_back({"the shipped list one byte over the bound",
                     [bound](const QString& path, const QString& copy) {
                         return FileKinds::makeSpreadList(path, binaryForm(copy), bound + 1);
                     },
                     false});
    kinds.push_back({"a link to a copy of the shipped file", &FileKinds::makeLink, true});

    KeptWarnings warnings;
    int made = 0;
    for (const Reader& reader : readers()) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(reader.file) + " as " + kind.what);
            const QString root = smallBundle(tempPath(QStringLiteral("bundle-%1").arg(made++)));
            const QString path = QDir(root).filePath(QLatin1String(reader.file));
            const QString copy = QDir(root).filePath(QStringLiteral("copy-") + QFileInfo(path).fileName());
            ASSERT_TRUE(QFile::copy(path, copy));
            ASSERT_TRUE(kind.make(path, copy));
            useBundle(root);
            warnings.lines.clear();
            EXPECT_EQ(reader.value(), kind.read ? reader.shipped : reader.fallback);
            const QStringList naming = warnings.lines.filter(path);
            if (kind.read)
                EXPECT_TRUE(naming.isEmpty()) << naming.join(QLatin1Char('\n')).toStdString();
            else
                EXPECT_FALSE(naming.isEmpty()) << warnings.lines.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// The screens ask for the same resources again and again: a refused one is warned about once a run.
TEST_F(BundleTest, ARefusedResourceIsWarnedAboutOnce)
{
    const QString root = smallBundle(tempPath(QStringLiteral("bundle")));
    KeptWarnings warnings;
    warnings.lines.clear();
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.file);
        const QString path = QDir(root).filePath(QLatin1String(reader.file));
        ASSERT_TRUE(FileKinds::makeFifo(path));
        for (int read = 0; read < 2; ++read) {
            useBundle(root);
            EXPECT_EQ(reader.value(), reader.fallback);
        }
        EXPECT_EQ(warnings.lines.filter(path).size(), 1) << warnings.lines.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
