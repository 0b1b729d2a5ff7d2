#include "support/SampleHistory.h"

#include "platform/ObjectStore.h"

#include <QDateTime>
#include <QFile>
#include <vector>

QString writeSampleHistory(int pairs, const QString& source, const QString& translation)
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
        r.text1 = source.arg(i);
        r.text2 = translation.arg(i);
        r.codeL1 = i % 3 ? QStringLiteral("en_US") : QStringLiteral("es_ES");
        r.codeL2 = i % 3 ? QStringLiteral("es_ES") : QStringLiteral("en_US");
        r.creationDate = r.updateDate = start.addMSecs(i);
    }
    if (!store.save(records, {}, &error))
        return error.isEmpty() ? QStringLiteral("the history could not be written") : error;
    return {};
}
