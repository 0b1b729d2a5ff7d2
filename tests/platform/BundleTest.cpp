#include "platform/Bundle.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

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

} // namespace
