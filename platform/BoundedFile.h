#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The one way the app reads a file whole: only a regular file (a link is judged by what it points to), only when
// it holds at most `maxBytes`, and never more than maxBytes + 1 bytes of it. A device, a FIFO or a socket would
// give bytes without end or block the start for a writer that never comes; a file that grows while it is read, or
// whose size says less than it holds, is refused once it passes the bound. Every refusal says why and names the
// file, for the caller's warning, which is given once a run (firstRefusal).
namespace BoundedFile {

// The file's bytes, or nullopt and the reason.
std::optional<QByteArray> read(const QString& path, qint64 maxBytes, QString* error = nullptr);

// For a file a library reads by itself (an icon, a sound): why it may not be handed over (not a regular file, or
// larger than `maxBytes`), or nullopt when it may. Nothing is opened.
std::optional<QString> check(const QString& path, qint64 maxBytes);

// True the first time a refusal of `path` is reported in this run, false after: the screens ask for the same file
// at every refresh, and its warning is given once.
bool firstRefusal(const QString& path);

}
