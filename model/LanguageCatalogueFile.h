#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

// Reads Languages.plist (an array of dictionaries of strings and Booleans) straight from libplist's nodes:
// the catalogue is read at every start, so it skips the general property-list conversion and its copies.
namespace LanguageCatalogueFile {

struct Result {
    std::optional<QList<QVariantMap>> entries;  // empty on failure
    int skipped = 0;                            // elements that are not dictionaries
    QString error;
};

Result read(const QString& path);

}
