/*
 * Checks the POSIX permissions ObjectStore leaves on its database. A store whose file and
 * -journal, -wal and -shm companions are open to group or others is narrowed to owner read-write
 * (0600) when opened. A new store is created 0600, and one its owner made stricter (0400) keeps
 * that mode. modeOf and setMode wrap stat and chmod on the path's local encoding.
 */
#include "platform/ObjectStore.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <sys/stat.h>

namespace {

class ObjectStoreFilesTest : public AppTest {
protected:
    static mode_t modeOf(const QString& path)
    {
        struct stat info {};
        // Keeps only the permission bits; a failed stat gives 0, so a missing file fails a 0600
        // expectation instead of passing.
        return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
    }
    static void setMode(const QString& path, mode_t mode) { chmod(QFile::encodeName(path).constData(), mode); }
};

TEST_F(ObjectStoreFilesTest, FilesAnOlderVersionLeftOpenToOthersAreTightenedAtTheOpen)
{
    const QString path = tempPath(QStringLiteral("store.sqlite"));
    {
        // The first open creates the database, so its mode can then be loosened by hand.
        ObjectStore first(path);
        QString error;
        ASSERT_TRUE(first.open(&error)) << error.toStdString();
    }
    // As an older version left them: the store and the files beside it readable by everyone.
    const QStringList beside{path + QStringLiteral("-journal"), path + QStringLiteral("-wal"),
                             path + QStringLiteral("-shm")};
    for (const QString& file : beside)
        QFile(file).open(QIODevice::WriteOnly);
    for (const auto& [file, mode] : {std::pair{path, 0644}, {beside[0], 0664}, {beside[1], 0666}, {beside[2], 0604}})
        setMode(file, mode_t(mode));

    ObjectStore store(path);
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    EXPECT_EQ(modeOf(path), 0600u);
    for (const QString& file : beside)
        EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
}

TEST_F(ObjectStoreFilesTest, ANewStoreIsTheOwnersAloneAndAPrivateOneIsLeftAsItIs)
{
    const QString path = tempPath(QStringLiteral("fresh.sqlite"));
    {
        ObjectStore store(path);
        QString error;
        ASSERT_TRUE(store.open(&error)) << error.toStdString();
        EXPECT_EQ(modeOf(path), 0600u);
    }
    setMode(path, 0400); // made read-only by its owner on purpose
    ObjectStore again(path);
    QString error;
    // The open result is not asserted; only that the 0400 mode is left untouched.
    again.open(&error);
    EXPECT_EQ(modeOf(path), 0400u);
}

} // namespace
