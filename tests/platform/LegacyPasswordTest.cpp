#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/NoSecretService.h"
#include "support/TestEnvironment.h"

#include "Eventually.h"

#include <QFile>

namespace {

class LegacyPasswordTest : public AppTest {};

TEST_F(LegacyPasswordTest, APasswordInTheSettingsFileLeavesItEvenWithoutASecretStore)
{
    const NoSecretService noSecretService; // the password still leaves the file
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setObject(QStringLiteral("AutoConnect"), false);
    defaults.setObject(QStringLiteral("AutoConnectLogin"), QStringLiteral("someone"));
    defaults.setObject(QStringLiteral("AutoConnectPassword"), QStringLiteral("old-secret"));
    defaults.setObject(QStringLiteral("EmptyPassword"), QString());
    // Written out before the move, so the values are in the file that the raw read below inspects.
    defaults.synchronize();

    bool done = false;
    // The callback is tied to this context object, which outlives the wait below.
    QObject context;
    SecretStore::moveOutOfSettingsFile(
        {QStringLiteral("AutoConnectPassword"), QStringLiteral("EmptyPassword"), QStringLiteral("NeverSet")}, &context,
        [&] { done = true; });
    ASSERT_EVENTUALLY(done, 30000);

    QFile file(UserDefaults::standard().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    EXPECT_FALSE(contents.contains("old-secret"));
    // A substring match on key names, so both moved keys must be gone from the file, not only
    // their values.
    EXPECT_FALSE(contents.contains("Password"));
    EXPECT_TRUE(contents.contains("AutoConnectLogin=someone")) << "other settings stay";
}

} // namespace
