/*
 * Checks KLConfigurator against bundles built per test. It covers turning the bundle identifier
 * into the short resource name, reading edition DM's shipped configuration, and falling back to
 * empty values or the key itself when resources are missing or broken. It also covers looking
 * strings up by user language then English, taking service keys from the environment or settings,
 * and refusing resources nested too deeply. Values read after each useBundle reflect the new
 * bundle.
 */
#include "config/KLConfigurator.h"
#include "config/Edition.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <functional>

namespace {

QByteArray plist(const QVariantMap& map) { return PropertyList::toXml(map); }

// Builds an Info.plist that holds only the bundle identifier.
QByteArray info(const QString& bundleId) { return plist({{QStringLiteral("CFBundleIdentifier"), bundleId}}); }

class KLConfiguratorTest : public AppTest {};

TEST_F(KLConfiguratorTest, DerivesTheResourceNameFromTheBundleIdentifier)
{
    // Known prefixes and ".desktop" are removed wherever they appear, then dots and slashes, so
    // the result is a single name. For example, "../../etc/passwd" loses all its dots and slashes.
    const struct {
        const char* identifier;
        const char* expected;
    } cases[] = {
        {"org.dragoman.Dragoman.desktop", "Dragoman"},
        {"Translator", "Translator"},
        {"com.verbalis.Voice.desktop", "Voice"},
        {"net.linguaport.Talk", "Talk"},
        {"Pocketorg.dragoman.Talk", "PocketTalk"},   // removed in the middle too
        {"org.dragoman.Two.desktop.desktop", "Two"}, // every occurrence
        {"../../etc/passwd", "etcpasswd"},           // never a path
        {"Evil/Name.desktop", "EvilName"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KLConfigurator::shortBundleID(QString::fromUtf8(c.identifier)), QString::fromUtf8(c.expected))
            << c.identifier;
}

TEST_F(KLConfiguratorTest, ReadsTheShippedConfigurationOfEditionDM)
{
    KLConfigurator* configurator = KLConfigurator::sharedInstance();
    EXPECT_EQ(configurator, KLConfigurator::sharedInstance());
    EXPECT_EQ(configurator->shortBundleID(), QStringLiteral("Dragoman"));
    EXPECT_EQ(configurator->valueForKey(QStringLiteral("BaseProjectPrefix")), QStringLiteral("DM"));
    EXPECT_EQ(configurator->valueForKey(QStringLiteral("ShortAppID")), QStringLiteral("Dragoman"));
    // Edition::is compares the code exactly, case included.
    EXPECT_TRUE(Edition::is("DM"));
    EXPECT_FALSE(Edition::is("dm"));
    // An absent key reads as an empty string.
    EXPECT_EQ(configurator->valueForKey(QStringLiteral("NoSuchKey")), QString(""));
}

TEST_F(KLConfiguratorTest, BrokenResourcesReadAsEmptyValues)
{
    // The first case names a resource file the bundle lacks. The last breaks Info.plist itself, so
    // no resource name can be derived.
    const struct {
        const char* what;
        std::map<QString, QByteArray> files;
    } cases[] = {
        {"missing resource", {{QStringLiteral("Info.plist"), info(QStringLiteral("org.dragoman.Missing.desktop"))}}},
        {"malformed plist", {{QStringLiteral("Dragoman.plist"), QByteArray("<plist><dict><key>Base")}}},
        {"array root", {{QStringLiteral("Dragoman.plist"), PropertyList::toXml(QVariantList{QStringLiteral("DM")})}}},
        {"string root",
         {{QStringLiteral("Dragoman.plist"), QByteArray("<?xml version=\"1.0\"?><plist><string>DM</string></plist>")}}},
        {"binary garbage", {{QStringLiteral("Dragoman.plist"), QByteArray("bplist00\x01\x02garbage", 17)}}},
        {"empty file", {{QStringLiteral("Dragoman.plist"), QByteArray()}}},
        {"missing Info.plist", {{QStringLiteral("Info.plist"), QByteArray("not a plist")}}},
    };
    // Whatever the breakage, configuration() is empty, every value reads empty, no edition matches
    // and localize returns its key.
    for (const auto& c : cases) {
        useBundle(makeBundle(c.files));
        KLConfigurator* configurator = KLConfigurator::sharedInstance();
        EXPECT_FALSE(configurator->configuration().has_value()) << c.what;
        EXPECT_EQ(configurator->valueForKey(QStringLiteral("BaseProjectPrefix")), QString("")) << c.what;
        EXPECT_FALSE(Edition::is("DM")) << c.what;
        EXPECT_EQ(configurator->localize(QStringLiteral("SomeKey")), QStringLiteral("SomeKey")) << c.what;
    }
}

TEST_F(KLConfiguratorTest, LocalizeFallsBackToTheKeyAndResolvesAppName)
{
    // AppName is itself a key into the table, so NameKey resolves to Talker.
    const QVariantMap config{{QStringLiteral("ShortAppID"), QStringLiteral("Tbl")},
                             {QStringLiteral("AppName"), QStringLiteral("NameKey")}};
    const QByteArray table = plist({{QStringLiteral("Hello"), QStringLiteral("Hello there")},
                                    {QStringLiteral("NameKey"), QStringLiteral("Talker")}});
    useBundle(makeBundle(
        {{QStringLiteral("Dragoman.plist"), plist(config)}, {QStringLiteral("en.lproj/Tbl.strings"), table}}));
    KLConfigurator* c = KLConfigurator::sharedInstance();
    EXPECT_EQ(c->localize(QStringLiteral("Hello")), QStringLiteral("Hello there"));
    EXPECT_EQ(c->localize(QStringLiteral("Missing")), QStringLiteral("Missing"));
    EXPECT_EQ(c->localize(QStringLiteral("AppName")), QStringLiteral("Talker"));

    // A name the table lacks comes back exactly as configured; a missing table shows keys.
    const QVariantMap config2{{QStringLiteral("ShortAppID"), QStringLiteral("Absent")},
                              {QStringLiteral("AppName"), QStringLiteral("Plain Name")}};
    useBundle(makeBundle({{QStringLiteral("Dragoman.plist"), plist(config2)}}));
    EXPECT_EQ(KLConfigurator::sharedInstance()->localize(QStringLiteral("AppName")), QStringLiteral("Plain Name"));
    EXPECT_EQ(KLConfigurator::sharedInstance()->localize(QStringLiteral("Hello")), QStringLiteral("Hello"));
}

TEST_F(KLConfiguratorTest, LocalizePrefersTheUserLanguageThenEnglish)
{
    const QVariantMap config{{QStringLiteral("ShortAppID"), QStringLiteral("Tbl")}};
    useBundle(
        makeBundle({{QStringLiteral("Dragoman.plist"), plist(config)},
                    {QStringLiteral("en.lproj/Tbl.strings"), plist({{QStringLiteral("A"), QStringLiteral("en A")},
                                                                    {QStringLiteral("B"), QStringLiteral("en B")}})},
                    {QStringLiteral("fr.lproj/Tbl.strings"), plist({{QStringLiteral("A"), QStringLiteral("fr A")}})}}),
        {QStringLiteral("fr-CA")});
    EXPECT_EQ(KLConfigurator::sharedInstance()->localize(QStringLiteral("A")), QStringLiteral("fr A"));
    EXPECT_EQ(KLConfigurator::sharedInstance()->localize(QStringLiteral("B")), QStringLiteral("en B"));
}

TEST_F(KLConfiguratorTest, ServiceKeysComeFromTheUserAheadOfTheEmptyShippedValue)
{
    EXPECT_EQ(KLConfigurator::sharedInstance()->valueForKey(QStringLiteral("SpeechAppKey")), QString(""));
    UserDefaults::standard().setObject(QStringLiteral("SpeechAppKey"), QStringLiteral("abcd"));
    EXPECT_EQ(KLConfigurator::sharedInstance()->valueForKey(QStringLiteral("SpeechAppKey")), QStringLiteral("abcd"));
    // SpeechAppKey is taken from the environment variable first, then from settings, then from the
    // empty shipped value.
    qputenv("DRAGOMAN_SPEECHAPPKEY", "beef");
    EXPECT_EQ(KLConfigurator::sharedInstance()->valueForKey(QStringLiteral("SpeechAppKey")), QStringLiteral("beef"));
    // Unsetting it keeps later tests free of the override.
    qunsetenv("DRAGOMAN_SPEECHAPPKEY");
    // Other keys are never taken from the settings store.
    UserDefaults::standard().setObject(QStringLiteral("BaseProjectPrefix"), QStringLiteral("QX"));
    EXPECT_EQ(KLConfigurator::sharedInstance()->valueForKey(QStringLiteral("BaseProjectPrefix")), QStringLiteral("DM"));
}

TEST_F(KLConfiguratorTest, ResourcesNestedHundredsOfThousandsDeepAreReadOrRefusedByName)
{
    // The same nesting, once inside a comment that a quote in an attribute hides from a naive scan, once for real.
    const QByteArray nesting = QByteArray("<array>").repeated(100000) + QByteArray("</array>").repeated(100000);
    // In hidden, the nesting sits inside an XML comment, so a real parser skips it and must still
    // read the dictionary that follows.
    auto hidden = [&](const char* dict) { return "<plist x='\"'><!-- \">" + nesting + " -->" + dict + "</plist>"; };
    auto deep = [&](const char* dict) { return "<plist><array>" + nesting + "</array>" + dict + "</plist>"; };
    const struct {
        const char* file;
        const char* dict;
        std::function<QString()> value;
        const char* expected;
        const char* withoutIt;
    } cases[] = {
        {"Info.plist", "<dict><key>CFBundleIdentifier</key><string>org.dragoman.Dragoman.desktop</string></dict>",
         [] { return Bundle::main().bundleIdentifier(); }, "org.dragoman.Dragoman.desktop", ""},
        {"Dragoman.plist", "<dict><key>BaseProjectPrefix</key><string>QX</string></dict>",
         [] { return KLConfigurator::sharedInstance()->valueForKey(QStringLiteral("BaseProjectPrefix")); }, "QX", ""},
        {"en.lproj/Dragoman.strings", "<dict><key>Error</key><string>Oops</string></dict>",
         [] { return KLConfigurator::sharedInstance()->localize(QStringLiteral("Error")); }, "Oops", "Error"},
    };
    // The list is static because the handler is a lambda without captures, converted to a plain
    // function pointer.
    static QStringList warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg)
                warnings << message;
        });
    // Each bundle is made in the same folder: the files of the other cases are put back as shipped.
    std::map<QString, QByteArray> shipped;
    for (const auto& c : cases) {
        QFile original(TestEnvironment::sourceResources() + QLatin1Char('/') + QString::fromUtf8(c.file));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly)) << c.file;
        shipped[QString::fromUtf8(c.file)] = original.readAll();
    }
    for (const auto& c : cases) {
        const QString file = QString::fromUtf8(c.file);
        // Each case works on a copy, so the next case starts again from the shipped files.
        auto files = shipped;
        files[file] = hidden(c.dict);
        useBundle(makeBundle(files));
        // Hidden nesting does not stop the value from being read.
        EXPECT_EQ(c.value(), QString::fromUtf8(c.expected)) << c.file;

        warnings.clear();
        files[file] = deep(c.dict);
        useBundle(makeBundle(files));
        // Real nesting makes the file refused: the value falls back to empty, or to the key for
        // localize, and exactly one warning names the file and the depth.
        EXPECT_EQ(c.value(), QString::fromUtf8(c.withoutIt)) << c.file;
        EXPECT_EQ(warnings.filter(file).filter(QStringLiteral("nested deeper than")).size(), 1)
            << warnings.join(QLatin1Char('\n')).toStdString();
    }
    // Restores the previous handler so that later tests' warnings go where they went before.
    qInstallMessageHandler(previous);
}

} // namespace
