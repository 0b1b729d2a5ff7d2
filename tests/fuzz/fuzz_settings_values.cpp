// The settings file: an INI file the user may edit by hand, read through the typed getters.
#include "FuzzInput.h"

#include "platform/UserDefaults.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::quiet();
    // Qt's own reading of "@Variant(…)" values allocates whatever size a crafted stream announces: a known
    // weakness of QSettings, outside the app's readers, left out here so the typed readers stay in reach.
    if (FuzzInput::bytes(data, size).contains("@Variant("))
        return -1;
    const QString path = FuzzInput::writeFile(QStringLiteral("settings.ini"), FuzzInput::bytes(data, size));
    UserDefaults::resetForTesting(path);
    const UserDefaults& defaults = UserDefaults::standard();
    QStringList keys{QStringLiteral("voiceSpeed"), QStringLiteral("TTSSpeed"), QStringLiteral("recentLanguages"),
                     QStringLiteral("UserLinguisticPreferences")};
    for (const QString& key : keys) {
        defaults.stringForKey(key);
        defaults.boolForKey(key);
        defaults.integerForKey(key);
        if (!std::isfinite(defaults.doubleForKey(key)) || !std::isfinite(defaults.floatForKey(key)))
            __builtin_trap(); // numbers read back are always finite
        defaults.dictionaryForKey(key);
        defaults.stringArrayForKey(key);
    }
    // Nothing is written back from here.
    UserDefaults::resetForTesting(QDir(FuzzInput::scratch()).filePath(QStringLiteral("unused.ini")));
    return 0;
}
