#pragma once
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Gives every test a clean world: settings in a fresh INI file, the source resources as the bundle,
// and the process-wide single instances forgotten. Test fixtures derive from AppTest.
class TestEnvironment : public ::testing::Environment {
public:
    // Points HOME and the XDG folders at a temporary folder before QApplication starts.
    static void isolateHome();
    static QString homePath();
    // The repository's resources folder.
    static QString sourceResources();
    // The resources as the build lays them beside the binary (the catalogue in binary form).
    static QString builtResources();
    // tests/data
    static QString dataPath(const QString& relative = {});
    // Copies the repository's resources into a folder, keeping their layout.
    static void copySourceResourcesTo(const QString& root);
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A scratch folder that lives as long as the test.
    QString tempPath(const QString& relative = {}) const;
    // Makes a bundle from the source resources with some files replaced: returns its folder.
    QString makeBundle(const std::map<QString, QByteArray>& files = {}, bool copySource = true);
    // Points the bundle at a folder and forgets cached singletons.
    void useBundle(const QString& resourcePath, const QStringList& languages = {QStringLiteral("en")});
    // Forgets every process-wide single instance, so the next use starts from fresh.
    virtual void resetSingletons();

    std::unique_ptr<QTemporaryDir> m_temp;
};
