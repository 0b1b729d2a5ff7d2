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
};

// A link to /dev/zero, a FIFO without a writer, a Unix socket, a folder: none is a regular file.
const std::vector<Kind>& notRegularFiles();

// Removes whatever is at the path: a file, a link, a FIFO, a socket or a folder with its contents.
void clear(const QString& path);
// A link at `path` to `target`.
bool makeLink(const QString& path, const QString& target);
// A file of `size` bytes that begins with `head`, the rest a hole that takes no room on the disk.
bool makeSparse(const QString& path, const QByteArray& head, qint64 size);

}
