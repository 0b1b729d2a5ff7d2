/*
 * Writes a fresh history of text pairs to the default object store, returning an error text or an
 * empty one. The first overload fills %1 in both patterns with the pair's number.
 */
#include "support/SampleHistory.h"

#include "platform/ObjectStore.h"

#include <QDateTime>
#include <QFile>
#include <tuple>
#include <vector>

QString writeSampleHistory(int pairs, const QString& source, const QString& translation)
{
    return writeSampleHistory(pairs, [&](int n) { return std::pair(source.arg(n), translation.arg(n)); });
}

QString writeSampleHistory(int pairs, const std::function<std::pair<QString, QString>(int)>& texts)
{
    QFile::remove(ObjectStore::defaultPath());
    ObjectStore store(ObjectStore::defaultPath());
    QString error;
    if (!store.open(&error))
        return error;
    std::vector<NodeRecord> records(static_cast<size_t>(pairs));
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 0; i < pairs; ++i) {
        NodeRecord& r = records[static_cast<size_t>(i)];
        std::tie(r.text1, r.text2) = texts(i);
        // Pairs 0, 3, 6 and so on go from es_ES to en_US; the rest go the other way.
        r.codeL1 = i % 3 ? QStringLiteral("en_US") : QStringLiteral("es_ES");
        r.codeL2 = i % 3 ? QStringLiteral("es_ES") : QStringLiteral("en_US");
        // Times start a day back and rise by one millisecond each, so no two records share a time.
        r.creationDate = r.updateDate = start.addMSecs(i);
    }
    if (!store.save(records, {}, &error))
        return error.isEmpty() ? QStringLiteral("the history could not be written") : error;
    return {};
}
