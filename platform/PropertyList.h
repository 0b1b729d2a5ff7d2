#pragma once
#include <QString>
#include <QVariant>
#include <optional>

// Property lists (XML or binary) as Qt values: dictionary → QVariantMap, array → QVariantList, string → QString,
// boolean → bool, integer → qint64, real → double, date → QDateTime (UTC), data → QByteArray.
namespace PropertyList {

struct Result {
    std::optional<QVariant> value; // empty on failure
    QString error;                 // why it failed, for the log
};

// Reads a whole file. The root must be a dictionary or an array.
Result readFile(const QString& path);
Result readData(const QByteArray& data);

// Writes a value as an XML property list; false when a value has no property-list form.
bool writeXmlFile(const QString& path, const QVariant& value);
QByteArray toXml(const QVariant& value);

}
