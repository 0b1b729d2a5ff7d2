#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>

// The translation-code map file (simple language name → the service's code), read once and read again only
// when the file changes: every request asks, and the answer costs one look at the file's size and date.
class LanguageCodeMap {
public:
    // The map of the file at `path`; empty (and logged) when the file cannot be read.
    static QHash<QString, QString> forFile(const QString& path);
    // The file's text turned into the map: exactly two parts at single spaces make an entry, later wins.
    static QHash<QString, QString> parse(const QString& text);

private:
    struct Cached {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        QHash<QString, QString> map;
    };
    static Cached& cached();
};
