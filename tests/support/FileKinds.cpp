/*
 * Makes, at a given path, the things a test can put where a plain file is expected, and sparse
 * files. Each maker runs prepare first, which removes what is at the path and creates its folder,
 * then makes one entry and reports whether that worked. notRegularFilesAt adds device kinds to the
 * fixed list and keeps those whose unavailable check gives an empty text. makeSpreadList moves a
 * property list's table and trailer to the end of a sparse file.
 */
#include "support/FileKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace FileKinds {
namespace {

// Clears the path and makes the folder it lies in.
void prepare(const QString& path)
{
    // Clearing first matters because mkfifo, mknod, bind and link all fail when something already
    // exists at the path.
    clear(path);
    QDir().mkpath(QFileInfo(path).path());
}

bool linkToDevZero(const QString& path) { return makeLink(path, QStringLiteral("/dev/zero")); }

QString socketUnavailable(const QString& path)
{
    // One byte of sun_path is kept for the terminating zero, which the zero-initialised address
    // supplies after the copied name.
    const qsizetype room = sizeof(sockaddr_un::sun_path) - 1;
    const qsizetype length = QFile::encodeName(path).size();
    if (length <= room)
        return {};
    return QStringLiteral("a socket's name holds at most %1 bytes, and this path has %2").arg(room).arg(length);
}

bool socket(const QString& path)
{
    prepare(path);
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (!socketUnavailable(path).isEmpty())
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // The socket's name stays in the folder after the socket is closed.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

bool folder(const QString& path)
{
    prepare(path);
    return QDir().mkpath(path);
}

// A character device with the numbers of the zero device, made in the test's folder: reading it never ends.
bool device(const QString& path)
{
    prepare(path);
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0;
}

QString deviceUnavailable(const QString& path)
{
    // Tries a real mknod at a neighbouring name and removes the node if it was made, since only
    // trying shows whether this process may make devices here.
    const QString probe = path + QStringLiteral(".probe");
    if (device(probe)) {
        clear(probe);
        return {};
    }
    return QStringLiteral("no device node can be made here (mknod: %1)")
        .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

bool linkToDevice(const QString& path)
{
    const QString node = path + QStringLiteral(".device");
    return device(node) && makeLink(path, node);
}

} // namespace

const std::vector<Kind>& notRegularFiles()
{
    // Built once and returned by reference; a kind with no unavailable function counts as makeable
    // everywhere.
    static const std::vector<Kind> kinds{{"a link to /dev/zero", linkToDevZero, nullptr, true},
                                         {"a FIFO", makeFifo},
                                         {"a socket", socket, socketUnavailable},
                                         {"a folder", folder}};
    return kinds;
}

std::vector<Kind> notRegularFilesAt(const QString& path)
{
    std::vector<Kind> all = notRegularFiles();
    all.push_back({"a character device made here", device, deviceUnavailable});
    all.push_back({"a link to a character device made here", linkToDevice, deviceUnavailable});
    std::vector<Kind> here;
    QDir().mkpath(QFileInfo(path).path());
    for (const Kind& kind : all) {
        // A null check means always available; any non-empty text both drops the kind and becomes
        // the printed reason.
        const QString why = kind.unavailable ? kind.unavailable(path) : QString();
        if (why.isEmpty())
            here.push_back(kind);
        else
            std::printf("[  SKIPPED ] the case of %s: %s\n", kind.what, qPrintable(why));
    }
    return here;
}

void clear(const QString& path)
{
    const QFileInfo info(path);
    // isDir follows links, so a link to a folder is unlinked rather than having the folder it
    // points to emptied.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        ::unlink(QFile::encodeName(path).constData());
}

bool makeFifo(const QString& path)
{
    prepare(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool makeLink(const QString& path, const QString& target)
{
    prepare(path);
    return QFile::link(target, path);
}

bool makeSparse(const QString& path, const QByteArray& head, qint64 size)
{
    prepare(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(size);
}

bool makeSpreadList(const QString& path, const QByteArray& binaryList, qint64 size)
{
    // The trailer's last eight bytes give where the offset table begins; the table runs up to the trailer.
    constexpr int kTrailer = 32;
    quint64 tableOffset = 0;
    // Reads the last eight bytes big-endian: bytes 00 00 00 00 00 00 01 2C give 300.
    for (int i = binaryList.size() - 8; i < binaryList.size(); ++i)
        tableOffset = (tableOffset << 8) | static_cast<uchar>(binaryList[i]);
    const QByteArray objects = binaryList.left(static_cast<qsizetype>(tableOffset));
    const QByteArray table = binaryList.mid(objects.size(), binaryList.size() - kTrailer - objects.size());
    // Example: a 400-byte list whose table starts at 300 has a 68-byte table (400 - 32 - 300). For
    // size 1000 the table moves to 900, leaving a hole from 300 to 900. A size too small to keep
    // the objects before the table fails.
    const qint64 movedTable = size - table.size() - kTrailer;
    if (movedTable < objects.size())
        return false;
    // Keeps the trailer's first 24 bytes and replaces the table offset with the new one, written
    // big-endian as it was read.
    QByteArray trailer = binaryList.right(kTrailer).left(kTrailer - 8);
    for (int shift = 56; shift >= 0; shift -= 8)
        trailer.append(char((quint64(movedTable) >> shift) & 0xff));
    // makeSparse writes the objects and extends the file with a hole up to the new offset; the
    // append then puts the table and trailer at the very end.
    if (!makeSparse(path, objects, movedTable))
        return false;
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(table + trailer) == table.size() + trailer.size();
}

}
