#include "support/FileKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace FileKinds {
namespace {

// Clears the path and makes the folder it lies in.
void prepare(const QString& path)
{
    clear(path);
    QDir().mkpath(QFileInfo(path).path());
}

bool linkToDevZero(const QString& path) { return makeLink(path, QStringLiteral("/dev/zero")); }

bool fifo(const QString& path)
{
    prepare(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool socket(const QString& path)
{
    prepare(path);
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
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

} // namespace

const std::vector<Kind>& notRegularFiles()
{
    static const std::vector<Kind> kinds{
        {"a link to /dev/zero", linkToDevZero}, {"a FIFO", fifo}, {"a socket", socket}, {"a folder", folder}};
    return kinds;
}

void clear(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        ::unlink(QFile::encodeName(path).constData());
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

}
