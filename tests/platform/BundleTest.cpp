#include "platform/Bundle.h"
#include "platform/PropertyListBounds.h"
#include "platform/ui/Storyboard.h"
#include "support/FileKinds.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

QStringList g_warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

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

// A device, a FIFO without a writer or a file far over the bound, put where the app reads a resource whole, is
// refused at once with a warning naming it; the reader goes on as with a missing file.
TEST_F(BundleTest, AResourceThatIsNoRegularFileOrTooLargeIsRefusedAsAnUnreadableOne)
{
    const struct {
        const char* file;
        std::function<QVariant()> value;
        QVariant shipped;
        QVariant fallback;
    } readers[] = {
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
    struct Kind {
        const char* what;
        std::function<bool(const QString& path, const QString& copy)> make;
        bool read;
    };
    std::vector<Kind> kinds;
    for (const FileKinds::Kind& kind : FileKinds::notRegularFiles())
        kinds.push_back(
            {kind.what, [make = kind.make](const QString& path, const QString&) { return make(path); }, false});
    kinds.push_back({"a file one byte over the bound",
                     [](const QString& path, const QString&) {
                         return FileKinds::makeSparse(path, "<plist>", PropertyListBounds::kMaxFileBytes + 1);
                     },
                     false});
    kinds.push_back({"a link to a copy of the shipped file", &FileKinds::makeLink, true});

    const QString root = makeBundle();
    QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    for (const auto& reader : readers) {
        const QString path = QDir(root).filePath(QLatin1String(reader.file));
        const QString copy = QDir(root).filePath(QStringLiteral("copies/") + QFileInfo(path).fileName());
        QDir().mkpath(QFileInfo(copy).path());
        ASSERT_TRUE(QFile::copy(path, copy)) << reader.file;
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(reader.file) + " as " + kind.what);
            ASSERT_TRUE(kind.make(path, copy));
            useBundle(root);
            g_warnings.clear();
            EXPECT_EQ(reader.value(), kind.read ? reader.shipped : reader.fallback);
            const QStringList naming = g_warnings.filter(path);
            if (kind.read)
                EXPECT_TRUE(naming.isEmpty()) << naming.join(QLatin1Char('\n')).toStdString();
            else
                EXPECT_FALSE(naming.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
        }
        FileKinds::clear(path);
        ASSERT_TRUE(QFile::copy(copy, path));
    }
    qInstallMessageHandler(previous);
}

} // namespace
