#pragma once
// Shared by the fuzz targets: the input as Qt types, and a quiet log (the readers log what they refuse).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace FuzzInput {
inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline void quiet()
{
    static const bool once = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        return true;
    }();
    static_cast<void>(once);
}

// A folder for the run, for readers that take files.
inline const QString& scratch()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder can be made in %s: %s", qPrintable(QDir::tempPath()),
               qPrintable(dir.errorString()));
    static const QString path = dir.path();
    return path;
}

inline QString writeFile(const QString& relative, const QByteArray& content)
{
    const QString path = QDir(scratch()).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}
}
