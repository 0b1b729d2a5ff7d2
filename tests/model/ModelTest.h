/*
 * Shared fixture for model tests: builds catalogue entries and configured bundles and pins the
 * locale and the data folder for each test. `useEdition` writes a bundle from the shipped
 * configuration plus optional catalogue, then sets the desktop languages the model will see.
 */
#pragma once
#include "model/DesktopLanguage.h"
#include "model/KLLanguage.h"
#include "platform/PropertyList.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QVariantMap>

// A catalogue entry as Languages.plist holds it; a null asr/tts leaves the key out.
inline QVariantMap languageEntry(const QString& code, const QString& coreName,
                                 const QString& asr = QStringLiteral("xx-XX"),
                                 const QString& tts = QStringLiteral("xx"), bool translator = true)
{
    QVariantMap entry{{QStringLiteral("code"), code},
                      {QStringLiteral("name"), coreName},
                      {QStringLiteral("nativeName"), coreName},
                      {QStringLiteral("coreName"), coreName},
                      {QStringLiteral("Translator"), translator}};
    // Only a null string leaves the key out; `QString("")` is not null, so it keeps the key with
    // an empty value.
    if (!asr.isNull())
        entry.insert(QStringLiteral("ASRCode"), asr);
    if (!tts.isNull())
        entry.insert(QStringLiteral("TTSCode"), tts);
    return entry;
}

class ModelTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Pins the default locale so locale-dependent results do not vary with the machine running
        // the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The history store lives under the data folder: one per test.
        qputenv("XDG_DATA_HOME", tempPath(QStringLiteral("data")).toLocal8Bit());
    }

    // A bundle whose configuration names this edition (and Device, when given) and, when given, this catalogue.
    void useEdition(const QString& edition, const std::optional<QVariantList>& catalogue = std::nullopt,
                    const QStringList& desktopLanguages = {QStringLiteral("en-US")},
                    const QString& device = QStringLiteral("Linux"))
    {
        QVariantMap config =
            PropertyList::readFile(TestEnvironment::sourceResources() + QStringLiteral("/Dragoman.plist"))
                .value->toMap();
        // The edition and device override whatever the shipped configuration holds.
        config.insert(QStringLiteral("BaseProjectPrefix"), edition);
        config.insert(QStringLiteral("Device"), device);
        std::map<QString, QByteArray> files{{QStringLiteral("Dragoman.plist"), PropertyList::toXml(config)}};
        // Without a catalogue the bundle has no Languages.plist at all.
        if (catalogue)
            files.emplace(QStringLiteral("Languages.plist"), PropertyList::toXml(*catalogue));
        useBundle(makeBundle(files));
        // Set after the bundle is in place, so the model reads this list instead of the real
        // desktop's.
        DesktopLanguage::setPreferredLanguagesForTesting(desktopLanguages);
    }

    static QStringList codes(const QList<KLLanguage*>& languages)
    {
        QStringList out;
        for (const KLLanguage* l : languages)
            out << (l ? l->code() : QStringLiteral("<null>"));
        return out;
    }
};
