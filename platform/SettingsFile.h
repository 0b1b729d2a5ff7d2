#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The settings file on disk. It is read and written only while its path leads to a regular file of at most
// kMaxBytes, or to nothing yet: a link is judged by what it points to and written through (a dotfile manager's link
// stays a link and its target gets the content). A device, a FIFO, a socket, a folder or a link to nothing is left
// alone, saying why: writing would put a file in a device's place, and reading would hang or never end.
namespace SettingsFile {

// Settings of a few hundred keys take a few kilobytes; a file far larger is no settings file of ours, and is left
// as it is rather than read whole or overwritten.
constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

// The file's bytes, an empty array when nothing is there yet, or nullopt and why.
std::optional<QByteArray> read(const QString& path, QString* error);

// Puts `bytes` in the file whole: written beside it and renamed over it, so a save cut short leaves the old content.
// A missing file is made, readable and writable by its owner alone. False, and why, when the path leads to anything
// but a regular file or nothing, or the file cannot be written.
bool write(const QString& path, const QByteArray& bytes, QString* error);

// Takes the group's and others' access away from the file an earlier version left open to them.
void keepPrivate(const QString& path);

}
