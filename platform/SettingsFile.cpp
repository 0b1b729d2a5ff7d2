/*
 * Reads and writes the settings file with POSIX calls that check what the path leads to before
 * touching it. read() and write() both refuse a link to nothing. write() stages the bytes in an
 * owner-only temporary file beside the target and renames it over the target only while the target
 * is still the same regular file, or still absent. keepPrivate() narrows the access of an existing
 * regular file. Failures come back as text through an optional QString pointer.
 */
#include "platform/SettingsFile.h"

#include "platform/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsFile {
namespace {

// Fills `error` only when the caller passed one, and returns false so a failing path ends in a
// single return.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

QString cannotWrite(const QString& path, int code)
{
    return QStringLiteral("cannot write %1: %2").arg(path, systemError(code));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A short write carries on from where it stopped; EINTR retries, and zero or any other
        // error ends with false.
        const ssize_t put = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    // The bytes are flushed to disk before the caller renames the file into place.
    return ::fsync(fd) == 0;
}

// A link to nothing would have the save make a file wherever the link points.
std::optional<QString> danglingLink(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    struct stat target {};
    // The link is dangling only when lstat sees a link and stat through it fails; errno from that
    // stat gives the reason.
    if (::lstat(name.constData(), &entry) != 0 || !S_ISLNK(entry.st_mode) || ::stat(name.constData(), &target) == 0)
        return std::nullopt;
    return QStringLiteral("%1 is a link to %2, which cannot be followed: %3")
        .arg(path, QFileInfo(path).symLinkTarget(), systemError(errno));
}

} // namespace

std::optional<QByteArray> read(const QString& path, QString* error)
{
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) {
        // A missing path is no error: it reads as an empty file, meaning no settings yet.
        if (errno == ENOENT)
            return QByteArray();
        fail(error, QStringLiteral("cannot read %1: %2").arg(path, systemError(errno)));
        return std::nullopt;
    }
    if (const auto why = danglingLink(path)) {
        fail(error, *why);
        return std::nullopt;
    }
    return BoundedFile::read(path, kMaxBytes, error);
}

bool write(const QString& path, const QByteArray& bytes, QString* error)
{
    if (const auto why = danglingLink(path))
        return fail(error, *why);
    // Where the bytes go: the file itself, or the one its links lead to.
    const QFileInfo entry(path);
    // The link is not dangling, so canonicalFilePath resolves the whole chain to an existing file,
    // and that file is replaced.
    const QString target = entry.isSymLink() ? entry.canonicalFilePath() : path;
    const QByteArray targetName = QFile::encodeName(target);
    struct stat before {};
    const bool existed = ::lstat(targetName.constData(), &before) == 0;
    if (!existed && errno != ENOENT)
        return fail(error, cannotWrite(path, errno));
    if (existed && !S_ISREG(before.st_mode))
        return fail(error, QStringLiteral("%1 is not a regular file").arg(path));
    if (existed && ::access(targetName.constData(), W_OK) != 0)
        return fail(error, cannotWrite(path, errno));
    if (!existed)
        QDir().mkpath(QFileInfo(target).absolutePath());

    // mkostemp replaces the six X in place, so `temporary` then names the file it made.
    QByteArray temporary = targetName + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // made 0600
    if (fd < 0)
        return fail(error, cannotWrite(path, errno));
    const bool written = writeAll(fd, bytes);
    // errno is kept here because close() may change it.
    const int writeError = errno;
    ::close(fd);
    // Looked at again just before the rename: only the regular file judged above, or still nothing, is replaced.
    struct stat now {};
    const bool there = ::lstat(targetName.constData(), &now) == 0;
    const bool unchanged =
        existed ? there && S_ISREG(now.st_mode) && now.st_ino == before.st_ino && now.st_dev == before.st_dev : !there;
    if (!written || !unchanged || ::rename(temporary.constData(), targetName.constData()) != 0) {
        const int code = !written ? writeError : errno;
        ::unlink(temporary.constData());
        if (!unchanged)
            return fail(error, QStringLiteral("%1 was replaced while the settings were saved").arg(path));
        return fail(error, cannotWrite(path, code));
    }
    return true;
}

void keepPrivate(const QString& path)
{
    // Judged before it is opened and again by what was opened: only a regular file has its access changed.
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    if (::stat(name.constData(), &entry) != 0 || !S_ISREG(entry.st_mode))
        return;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat status {};
    // 0177 covers the owner's execute bit and every group and other bit; only when one of them is
    // set is the mode cut to 0600.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 0177) != 0)
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
}

}
