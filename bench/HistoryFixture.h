#pragma once
#include "platform/ObjectStore.h"

#include <QDateTime>
#include <QFile>
#include <vector>

// A fresh history store of `pairs` translated pairs, oldest first, written in one transaction: the long
// history the benchmarks compare with an empty one. Every third pair was spoken in language 2.
inline void writeSampleHistory(int pairs)
{
    QFile::remove(ObjectStore::defaultPath());
    ObjectStore store(ObjectStore::defaultPath());
    QString error;
    store.open(&error);
    std::vector<NodeRecord> records(static_cast<size_t>(pairs));
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 0; i < pairs; ++i) {
        NodeRecord& r = records[static_cast<size_t>(i)];
        r.text1 = QStringLiteral("Where is the station number %1, please?").arg(i);
        r.text2 = QStringLiteral("¿Dónde está la estación número %1, por favor?").arg(i);
        r.codeL1 = i % 3 ? QStringLiteral("en_US") : QStringLiteral("es_ES");
        r.codeL2 = i % 3 ? QStringLiteral("es_ES") : QStringLiteral("en_US");
        r.creationDate = r.updateDate = start.addMSecs(i);
    }
    store.save(records, {}, &error);
}
