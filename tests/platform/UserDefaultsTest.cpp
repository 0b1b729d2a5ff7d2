#include "platform/UserDefaults.h"
#include "support/FileKinds.h"
#include "support/TestEnvironment.h"

#include "platform/SettingsFile.h"
#include "platform/UserNotices.h"
#include "support/KeptWarnings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <limits>
#include <sys/stat.h>

namespace {

// What stands at a path, as lstat sees it: its type, its device numbers and where a link leads.
QString describe(const QString& path)
{
    struct stat entry {};
    if (lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return QStringLiteral("nothing");
    return QStringLiteral("mode %1 device %2 size %3 link %4")
        .arg(entry.st_mode, 0, 8)
        .arg(entry.st_rdev)
        .arg(S_ISREG(entry.st_mode) ? entry.st_size : 0)
        .arg(QFileInfo(path).symLinkTarget());
}

class UserDefaultsTest : public AppTest {
protected:
    // Writes a settings file by hand, as a user or an older version might have left it, and reopens the store.
    void reopenWith(const QByteArray& ini)
    {
        const QString path = tempPath(QStringLiteral("hand.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();
        UserDefaults::resetForTesting(path);
    }
};

TEST_F(UserDefaultsTest, UnsetKeysReadAsZeroFalseAndEmpty)
{
    UserDefaults& d = UserDefaults::standard();
    EXPECT_FALSE(d.hasKey(QStringLiteral("soundEffects")));
    EXPECT_FALSE(d.boolForKey(QStringLiteral("soundEffects")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("detectEndOfSpeech")), 0);
    EXPECT_EQ(d.doubleForKey(QStringLiteral("voiceVolume")), 0.0);
    EXPECT_TRUE(d.stringForKey(QStringLiteral("boldText")).isEmpty());
    EXPECT_TRUE(d.dictionaryForKey(QStringLiteral("UserLinguisticPreferences")).isEmpty());
    EXPECT_TRUE(d.arrayForKey(QStringLiteral("recentLanguages")).isEmpty());
}

TEST_F(UserDefaultsTest, ValuesSurviveReopeningTheFile)
{
    UserDefaults& d = UserDefaults::standard();
    d.setBool(QStringLiteral("soundEffects"), true);
    d.setInteger(QStringLiteral("detectEndOfSpeech"), 3);
    d.setDouble(QStringLiteral("TTSSpeed"), 0.35);
    d.setObject(
        QStringLiteral("UserLinguisticPreferences"),
        QVariantMap{{QStringLiteral("L1"), QStringLiteral("en_GB")}, {QStringLiteral("L2"), QStringLiteral("es_ES")}});
    d.setObject(QStringLiteral("recentLanguages"), QStringList{QStringLiteral("fr_FR")});
    d.setObject(QStringLiteral("two"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    d.synchronize();
    UserDefaults::resetForTesting(d.filePath());

    UserDefaults& again = UserDefaults::standard();
    EXPECT_TRUE(again.boolForKey(QStringLiteral("soundEffects")));
    EXPECT_EQ(again.integerForKey(QStringLiteral("detectEndOfSpeech")), 3);
    EXPECT_DOUBLE_EQ(again.doubleForKey(QStringLiteral("TTSSpeed")), 0.35);
    EXPECT_EQ(
        again.dictionaryForKey(QStringLiteral("UserLinguisticPreferences")).value(QStringLiteral("L2")).toString(),
        QStringLiteral("es_ES"));
    // One-element lists come back as lists, not as a bare string.
    EXPECT_EQ(again.stringArrayForKey(QStringLiteral("recentLanguages")), QStringList{QStringLiteral("fr_FR")});
    EXPECT_EQ(again.stringArrayForKey(QStringLiteral("two")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(UserDefaultsTest, WrongTypedValuesReadAsUnset)
{
    reopenWith("[General]\nsoundEffects=maybe\ndetectEndOfSpeech=three\nvoiceVolume=loud\nfontSize=18.5\n"
               "boldText=true\nUserLinguisticPreferences=en_GB\n");
    UserDefaults& d = UserDefaults::standard();
    EXPECT_FALSE(d.boolForKey(QStringLiteral("soundEffects")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("detectEndOfSpeech")), 0);
    EXPECT_EQ(d.doubleForKey(QStringLiteral("voiceVolume")), 0.0);
    EXPECT_DOUBLE_EQ(d.doubleForKey(QStringLiteral("fontSize")), 18.5);
    EXPECT_TRUE(d.dictionaryForKey(QStringLiteral("UserLinguisticPreferences")).isEmpty());
    EXPECT_EQ(d.stringForKey(QStringLiteral("boldText")), QStringLiteral("true"));
}

TEST_F(UserDefaultsTest, NumbersOutsideTheTypesRangeReadAsUnset)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const struct {
        const char* stored;
        qint64 integer;
        double real;
        float single;
    } cases[] = {
        {"1e19", 0, 1e19, 1e19f},
        {"-1e19", 0, -1e19, -1e19f},
        {"9223372036854775807", kMax, 9223372036854775807.0, 9223372036854775807.0f},
        {"-9223372036854775808", kMin, -9223372036854775808.0, -9223372036854775808.0f},
        {"9223372036854775808", 0, 9223372036854775808.0, 9223372036854775808.0f},
        {"9.2233720368547748e18", 9223372036854774784, 9.2233720368547748e18, 9.2233720368547748e18f},
        {"nan", 0, 0.0, 0.0f},
        {"inf", 0, 0.0, 0.0f},
        {"-inf", 0, 0.0, 0.0f},
        {"1e300", 0, 1e300, 0.0f},
        {"2.7", 2, 2.7, 2.7f},
        {"-2.7", -2, -2.7, -2.7f},
    };
    for (const auto& c : cases) {
        reopenWith(QByteArray("[General]\nvalue=") + c.stored + "\n");
        const UserDefaults& d = UserDefaults::standard();
        EXPECT_EQ(d.integerForKey(QStringLiteral("value")), c.integer) << c.stored;
        EXPECT_DOUBLE_EQ(d.doubleForKey(QStringLiteral("value")), c.real) << c.stored;
        EXPECT_FLOAT_EQ(d.floatForKey(QStringLiteral("value")), c.single) << c.stored;
    }
    // Written back after a read-modify-write, the extreme stays what it was rather than wrapping around.
    reopenWith("[General]\ncount=1e19\n");
    UserDefaults& d = UserDefaults::standard();
    d.setInteger(QStringLiteral("count"), d.integerForKey(QStringLiteral("count")) + 1);
    EXPECT_EQ(d.integerForKey(QStringLiteral("count")), 1);
}

TEST_F(UserDefaultsTest, TheSettingsFileIsReadableByItsOwnerAlone)
{
    auto mode = [](const QString& path) {
        struct stat info {};
        return stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0777u;
    };
    // A first start: the file is made private before anything is written to it.
    const QString fresh = tempPath(QStringLiteral("config/Dragoman/Dragoman.ini"));
    UserDefaults::resetForTesting(fresh);
    UserDefaults::standard().setObject(QStringLiteral("GoogleTranslateAPIKey"), QStringLiteral("secret"));
    EXPECT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_EQ(mode(fresh), 0600u);
    UserDefaults::standard().setInteger(QStringLiteral("n"), 1);
    UserDefaults::resetForTesting(tempPath(QStringLiteral("other.ini"))); // written on its own at the switch
    EXPECT_EQ(mode(fresh), 0600u);

    // A file an earlier version left readable by everyone is made private at the next start.
    ASSERT_EQ(chmod(QFile::encodeName(fresh).constData(), 0644), 0);
    UserDefaults::resetForTesting(fresh);
    EXPECT_EQ(mode(fresh), 0600u);
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("GoogleTranslateAPIKey")), QStringLiteral("secret"));
}

TEST_F(UserDefaultsTest, AFailedSaveIsReportedOnce)
{
    // A file where the settings folder should be: nothing can be written below it, not even by root.
    QFile blocker(tempPath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserDefaults::resetForTesting(tempPath(QStringLiteral("blocked/Dragoman.ini")));
    UserDefaults& d = UserDefaults::standard();
    d.setBool(QStringLiteral("soundEffects"), true);
    EXPECT_FALSE(d.synchronize());
    d.setBool(QStringLiteral("soundEffects"), false);
    EXPECT_FALSE(d.synchronize());
    const QList<UserNotices::Notice> notices = UserNotices::shared().takePending();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().messageKey, QStringLiteral("SettingsSaveFailed"));
    EXPECT_TRUE(notices.first().detail.contains(QLatin1String("blocked/Dragoman.ini")));
}

// A settings file that is a device, a FIFO, a socket, a folder or a link to nothing is refused at once with a
// warning naming it: the store runs on the defaults, and no save puts a file in its place or writes through it.
TEST_F(UserDefaultsTest, OnlyARegularFileIsReadOrWrittenAsTheSettingsFile)
{
    const QString path = tempPath(QStringLiteral("kinds/Dragoman.ini"));
    struct Case {
        const char* what;
        std::function<bool(const QString&)> make;
    };
    std::vector<Case> cases;
    for (const FileKinds::Kind& kind : FileKinds::notRegularFilesAt(path))
        if (!kind.leadsToSystemFile) // a fault would replace the system's own device: the node made here stands in
            cases.push_back({kind.what, kind.make});
    cases.push_back({"a link to nothing", [](const QString& p) { return FileKinds::makeLink(p, p + ".gone"); }});
    cases.push_back({"a file over the bound", [](const QString& p) {
                         return FileKinds::makeSparse(p, "[General]\nk=kept\n", SettingsFile::kMaxBytes + 1);
                     }});
    KeptWarnings warnings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make(path));
        const QString before = describe(path);
        const QStringList folderBefore = QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::System);
        warnings.lines.clear();
        UserDefaults::resetForTesting(path);
        UserDefaults& d = UserDefaults::standard();
        EXPECT_EQ(warnings.lines.filter(path).size(), 1) << warnings.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(d.hasKey(QStringLiteral("k")));
        d.setObject(QStringLiteral("k"), QStringLiteral("new"));
        EXPECT_EQ(d.stringForKey(QStringLiteral("k")), QStringLiteral("new")); // for the rest of the run
        EXPECT_FALSE(d.synchronize());
        UserDefaults::resetForTesting(tempPath(QStringLiteral("elsewhere.ini"))); // the refused store goes
        EXPECT_EQ(describe(path), before);
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::System), folderBefore);
        EXPECT_FALSE(QFileInfo::exists(path + ".gone"));
        UserNotices::shared().takePending();
    }
}

// Put in the file's place while the app runs, a FIFO is left alone too: the save neither waits on it nor replaces
// it, and nothing more is saved there in this run.
TEST_F(UserDefaultsTest, AFileReplacedWhileTheAppRunsIsLeftAlone)
{
    const QString path = tempPath(QStringLiteral("running/Dragoman.ini"));
    UserDefaults::resetForTesting(path);
    UserDefaults& d = UserDefaults::standard();
    d.setObject(QStringLiteral("k"), QStringLiteral("first"));
    ASSERT_TRUE(d.synchronize());
    ASSERT_TRUE(FileKinds::makeFifo(path));
    d.setObject(QStringLiteral("k"), QStringLiteral("second"));
    EXPECT_FALSE(d.synchronize());
    const QByteArray restored("[General]\nk=restored\n");
    ASSERT_TRUE(FileKinds::makeSparse(path, restored, restored.size()));
    EXPECT_FALSE(d.synchronize());
    EXPECT_EQ(d.stringForKey(QStringLiteral("k")), QStringLiteral("second"));
    UserDefaults::resetForTesting(tempPath(QStringLiteral("elsewhere.ini")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), restored);
    UserNotices::shared().takePending();
}

// A dotfile manager's link: the settings are read from the file it points to and saved there, the link stays.
TEST_F(UserDefaultsTest, ALinkToARegularFileIsReadAndWrittenThrough)
{
    const QString target = tempPath(QStringLiteral("dotfiles/dragoman.ini"));
    const QString path = tempPath(QStringLiteral("config/Dragoman/Dragoman.ini"));
    QDir().mkpath(QFileInfo(target).path());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nk=old\n");
    file.close();
    ASSERT_TRUE(FileKinds::makeLink(path, target));

    UserDefaults::resetForTesting(path);
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("k")), QStringLiteral("old"));
    UserDefaults::standard().setObject(QStringLiteral("k"), QStringLiteral("new"));
    EXPECT_TRUE(UserDefaults::standard().synchronize());

    EXPECT_EQ(QFileInfo(path).symLinkTarget(), target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("k=new"));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    UserDefaults::resetForTesting(path);
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("k")), QStringLiteral("new"));
}

// A settings file at the bound is read; one over it is left as it is (see above).
TEST_F(UserDefaultsTest, ASettingsFileAtTheBoundIsRead)
{
    const QString path = tempPath(QStringLiteral("large.ini"));
    QByteArray content("[General]\nk=v\n");
    content.append(SettingsFile::kMaxBytes - content.size(), '\n');
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    UserDefaults::resetForTesting(path);
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("k")), QStringLiteral("v"));
}

} // namespace
