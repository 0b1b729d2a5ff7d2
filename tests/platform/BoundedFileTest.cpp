#include "platform/BoundedFile.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

class BoundedFileTest : public AppTest {};

// A file of the kernel's says it holds nothing and gives more when read: the bound holds on what is read.
TEST_F(BoundedFileTest, TheBoundHoldsOnWhatIsReadNotOnTheSizeAFileClaims)
{
    const QString commandLine = QStringLiteral("/proc/self/cmdline");
    ASSERT_TRUE(QFileInfo(commandLine).isFile());
    ASSERT_EQ(QFileInfo(commandLine).size(), 0);
    QString error;
    const std::optional<QByteArray> whole = BoundedFile::read(commandLine, 1024 * 1024, &error);
    ASSERT_TRUE(whole.has_value()) << error.toStdString();
    ASSERT_GT(whole->size(), 1);
    EXPECT_TRUE(whole->startsWith(QFile::encodeName(QCoreApplication::arguments().first())));

    EXPECT_TRUE(BoundedFile::read(commandLine, whole->size()).has_value());
    EXPECT_FALSE(BoundedFile::read(commandLine, whole->size() - 1, &error).has_value());
    EXPECT_EQ(error, QStringLiteral("/proc/self/cmdline is larger than %1 bytes").arg(whole->size() - 1));
}

} // namespace
