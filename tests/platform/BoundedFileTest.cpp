#include "platform/BoundedFile.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

// The bytes this process has read so far, as the kernel counts them; nullopt where it does not tell.
std::optional<qint64> bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("rchar: (\\d+)")).match(io.readAll());
    return match.hasMatch() ? std::optional<qint64>(match.captured(1).toLongLong()) : std::nullopt;
}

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

// The file claims no size and holds far more than the bound: the reader takes the bound and one byte more, no more.
TEST_F(BoundedFileTest, NothingPastTheBoundAndOneByteIsRead)
{
    const QString mappings = QStringLiteral("/proc/self/smaps");
    if (!bytesReadSoFar())
        GTEST_SKIP() << "this kernel does not count the bytes a process reads (/proc/self/io)";
    ASSERT_EQ(QFileInfo(mappings).size(), 0);
    QFile whole(mappings);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const qint64 bound = 4096;
    ASSERT_GT(whole.readAll().size(), 20 * bound);

    // Reading the count itself counts too, a few hundred bytes; other threads may read as well: the least of a few
    // tries is taken.
    qint64 least = std::numeric_limits<qint64>::max();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const qint64 before = *bytesReadSoFar();
        QString error;
        EXPECT_FALSE(BoundedFile::read(mappings, bound, &error).has_value());
        EXPECT_EQ(error, QStringLiteral("/proc/self/smaps is larger than 4096 bytes"));
        least = std::min(least, *bytesReadSoFar() - before);
    }
    EXPECT_LE(least, bound + 1 + 1024);
}

} // namespace
