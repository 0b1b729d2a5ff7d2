#pragma once
#include "config/KLConfigurator.h"
#include "model/KLLinguist.h"
#include "model/KLNodeManager.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "support/SampleHistory.h"
#include "support/TestEnvironment.h"

#include <QVariantMap>

// The long history the benchmarks compare with an empty one.
inline void writeSampleHistory(int pairs)
{
    writeSampleHistory(pairs, QStringLiteral("Where is the station number %1, please?"),
                       QStringLiteral("¿Dónde está la estación número %1, por favor?"));
}

// The app's resources with the configuration naming this edition, in a folder of their own.
inline void useEdition(const char* edition)
{
    const QString root = TestEnvironment::homePath() + QStringLiteral("/bundle-") + QLatin1String(edition);
    TestEnvironment::copySourceResourcesTo(root);
    QVariantMap config =
        PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/Dragoman.plist")).value->toMap();
    config.insert(QStringLiteral("BaseProjectPrefix"), QLatin1String(edition));
    PropertyList::writeXmlFile(root + QStringLiteral("/Dragoman.plist"), config);
    KLNodeManager::resetForTesting();
    KLLinguist::resetForTesting();
    KLConfigurator::resetForTesting();
    Bundle::resetForTesting(root, {QStringLiteral("en")});
}
