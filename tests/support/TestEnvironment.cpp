/*
 * Builds an isolated world for the tests. isolateHome runs once from main, before QApplication,
 * and moves HOME and the XDG folders into one temporary folder that lasts for the whole process.
 * Each AppTest gets its own scratch folder, settings file and bundle in SetUp. TearDown forgets
 * the singletons and then deletes the folder.
 */
#include "support/TestEnvironment.h"

#include "config/KLConfigurator.h"
#include "model/KLLinguist.h"
#include "model/KLNodeManager.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotices.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/RatingPrompt.h"
#include "platform/speech/DictationInput.h"
#include "platform/ui/NoticeBar.h"
#include "platform/ui/Storyboard.h"
#include "services/KLRecognizer.h"
#include "services/KLTranslator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Empty until isolateHome runs; homePath returns it as it is.
QString g_home;
}

void TestEnvironment::isolateHome()
{
    // Function-local static: made on the first call and removed only at process exit, so a second
    // call reuses the same folder.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/dragoman-test-XXXXXX"));
    // Without it the tests would read and write the real home's settings and history.
    if (!home.isValid())
        qFatal("no temporary home folder can be made in %s: %s", qPrintable(QDir::tempPath()),
               qPrintable(home.errorString()));
    g_home = home.path();
    qputenv("HOME", g_home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (g_home + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (g_home + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (g_home + QStringLiteral("/cache")).toLocal8Bit());
    // With test mode off, QStandardPaths follows the XDG folders set above instead of its own test
    // locations.
    QStandardPaths::setTestModeEnabled(false);
}

QString TestEnvironment::homePath() { return g_home; }

QString TestEnvironment::sourceResources() { return QStringLiteral(DRAGOMAN_SOURCE_RESOURCES); }

QString TestEnvironment::builtResources() { return QStringLiteral(DRAGOMAN_BUILD_RESOURCES); }

QString TestEnvironment::dataPath(const QString& relative)
{
    return relative.isEmpty() ? QStringLiteral(DRAGOMAN_TEST_DATA)
                              : QDir(QStringLiteral(DRAGOMAN_TEST_DATA)).filePath(relative);
}

void TestEnvironment::copySourceResourcesTo(const QString& root)
{
    const QDir source(sourceResources());
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = QDir(root).filePath(source.relativeFilePath(from));
        QDir().mkpath(QFileInfo(to).path());
        // QFile::copy does not overwrite, so a file already in root keeps its content.
        QFile::copy(from, to);
    }
}

void AppTest::SetUp()
{
    m_temp = std::make_unique<QTemporaryDir>();
    // A failed ASSERT returns from SetUp, so the settings and the bundle below are then left
    // unset.
    ASSERT_TRUE(m_temp->isValid()) << "no temporary folder can be made in " << QDir::tempPath().toStdString() << ": "
                                   << m_temp->errorString().toStdString();
    UserDefaults::resetForTesting(tempPath(QStringLiteral("settings.ini")));
    useBundle(TestEnvironment::sourceResources());
}

void AppTest::TearDown()
{
    resetSingletons();
    // The settings move to a second file in the scratch folder after the singletons are gone and
    // before the folder is deleted.
    UserDefaults::resetForTesting(tempPath(QStringLiteral("settings-after.ini")));
    m_temp.reset();
}

QString AppTest::tempPath(const QString& relative) const
{
    // Valid only between SetUp and TearDown, while m_temp holds a folder; an empty relative gives
    // the folder itself.
    return relative.isEmpty() ? m_temp->path() : QDir(m_temp->path()).filePath(relative);
}

QString AppTest::makeBundle(const std::map<QString, QByteArray>& files, bool copySource)
{
    const QString root = tempPath(QStringLiteral("bundle"));
    QDir().mkpath(root);
    // Copied first so that the files given below replace it. On a second call in the same test,
    // files written earlier stay, since the copy skips them.
    if (copySource)
        TestEnvironment::copySourceResourcesTo(root);
    for (const auto& [relative, content] : files) {
        const QString path = QDir(root).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    return root;
}

void AppTest::useBundle(const QString& resourcePath, const QStringList& languages)
{
    // Singletons are forgotten before the bundle changes, so the next use of any of them starts on
    // the new bundle.
    resetSingletons();
    Bundle::resetForTesting(resourcePath, languages);
}

void AppTest::resetSingletons()
{
    // Each subsystem's single instances, most dependent first.
    Storyboard::resetForTesting();
    NoticeBar::resetForTesting();
    KLNodeManager::resetForTesting();
    KLTranslator::resetForTesting();
    KLRecognizer::resetForTesting();
    DictationInput::resetForTesting();
    KLLinguist::resetForTesting();
    KLConfigurator::resetForTesting();
    RatingPrompt::resetForTesting();
    Analytics::resetForTesting();
    UserNotices::resetForTesting();
}
