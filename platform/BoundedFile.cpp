#include "platform/BoundedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedFile {
namespace {

std::optional<QByteArray> fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// "32 MiB", "4100 bytes": a bound as the warnings give it.
QString describe(qint64 bytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    if (bytes >= kMiB && bytes % kMiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / kMiB);
    return QStringLiteral("%1 bytes").arg(QLocale::c().toString(bytes));
}

QString tooLarge(const QString& path, qint64 maxBytes)
{
    return QStringLiteral("%1 is larger than %2").arg(path, describe(maxBytes));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool firstRefusal(const QString& path)
{
    static QSet<QString> refused;
    if (refused.contains(path))
        return false;
    refused.insert(path);
    return true;
}

std::optional<QString> check(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("cannot open %1: %2").arg(path, systemError(ENOENT));
    if (!info.isFile())
        return QStringLiteral("%1 is not a regular file").arg(path);
    if (info.size() > maxBytes)
        return tooLarge(path, maxBytes);
    return std::nullopt;
}

std::optional<QByteArray> read(const QString& path, qint64 maxBytes, QString* error)
{
    // Judged before it is opened: opening a device can have effects of its own.
    if (const auto why = check(path, maxBytes))
        return fail(error, *why);
    // Without blocking: a FIFO put in the file's place since would otherwise wait here for a writer.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return fail(error, QStringLiteral("cannot open %1: %2").arg(path, systemError(errno)));
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return fail(error, QStringLiteral("cannot read %1: %2").arg(path, systemError(errno)));
    if (!S_ISREG(status.st_mode))
        return fail(error, QStringLiteral("%1 is not a regular file").arg(path));
    if (status.st_size > maxBytes)
        return fail(error, tooLarge(path, maxBytes));
    // A regular file is read blocking: some file systems answer a non-blocking read with "try again".
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(error, QStringLiteral("cannot read %1: %2").arg(path, systemError(errno)));

    // One byte past the bound tells a file that grew, or holds more than its size says, from one at the bound.
    const qint64 limit = maxBytes + 1;
    QByteArray bytes(std::clamp<qint64>(status.st_size + 1, 1, limit), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total == limit)
                break;
            bytes.resize(std::min(total * 2, limit));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + total, static_cast<size_t>(bytes.size() - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(error, QStringLiteral("cannot read %1: %2").arg(path, systemError(errno)));
        }
        if (got == 0)
            break;
        total += got;
    }
    if (total > maxBytes)
        return fail(error, tooLarge(path, maxBytes));
    bytes.truncate(total);
    return bytes;
}

}
