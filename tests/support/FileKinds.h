#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

// What a user's resource folder or a command-line option may name in place of a plain file: each kind is made at
// a path, replacing what was there.
namespace FileKinds {

struct Kind {
    const char* what;
    bool (*make)(const QString& path);
    // Why the kind cannot be made at the path on this machine, or an empty text when it can.
    QString (*unavailable)(const QString& path) = nullptr;
    // It leads to one of the system's own files: no test may write through it, even to show a fault.
    bool leadsToSystemFile = false;
};

// A link to /dev/zero, a FIFO without a writer, a Unix socket, a folder: none is a regular file.
const std::vector<Kind>& notRegularFiles();
// Those that can be made at the path on this machine, and a character device node and a link to one made in the
// test's own folder where the test may make device nodes; each kind left out is noted on the test's output, saying
// why (a socket's name too long for the system, no right to make device nodes).
std::vector<Kind> notRegularFilesAt(const QString& path);

// Removes whatever is at the path: a file, a link, a FIFO, a socket or a folder with its contents.
void clear(const QString& path);
// A FIFO without a writer at `path`.
bool makeFifo(const QString& path);
// A link at `path` to `target`.
bool makeLink(const QString& path, const QString& target);
// A file of `size` bytes that begins with `head`, the rest a hole that takes no room on the disk.
bool makeSparse(const QString& path, const QByteArray& head, qint64 size);
// A binary property list laid out to exactly `size` bytes: its objects first, its offset table and trailer last,
// and between them a hole that nothing refers to and that takes no room on the disk.
bool makeSpreadList(const QString& path, const QByteArray& binaryList, qint64 size);

}
