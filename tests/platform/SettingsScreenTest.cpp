/*
 * Exercises SettingsScreen and SettingsSchema: a small JSON schema is parsed with
 * SettingsSchema::read, and the fixture builds a screen on it inside a fresh top-level widget.
 * Each test reaches the editor widget behind a key through editorForKey and drives it like a user.
 * Persistence is checked by clicking Done and then rebuilding UserDefaults from its file, so only
 * what reached the disk counts. RecordingDelegate logs the screen's callbacks in order and
 * supplies section headers.
 */
#include "Eventually.h"

#include "platform/UserDefaults.h"
#include "platform/ui/SettingsScreen.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <functional>

namespace {

// One entry of each kind across two sections; "bold" stores the strings YES and NO rather than a
// bool. The tests treat slider position n as 0.1 + n × 0.1, so the default 1.0 is the top
// position, and "speed" maps titles to values 1, 2 and 3, so its default 2 shows "Normal".
const QByteArray kSchema = R"({"sections": [
  {"key": "First", "title": "Sound", "entries": [
    {"kind": "switch", "key": "soundEffects", "title": "Sound effects", "default": true},
    {"kind": "switch", "key": "bold", "title": "Bold", "on": "YES", "off": "NO", "default": "NO"},
    {"kind": "slider", "key": "volume", "title": "Volume", "min": 0.1, "max": 1.0, "step": 0.1, "default": 1.0},
    {"kind": "choice", "key": "speed", "title": "Speed", "titles": ["Slow", "Normal", "Fast"], "values": [1, 2, 3],
     "default": 2}]},
  {"key": "Second", "title": "Account", "entries": [
    {"kind": "text", "key": "login", "title": "Login", "default": ""},
    {"kind": "secure", "key": "password", "title": "Password", "default": ""},
    {"kind": "button", "key": "Rate", "title": "Rate"}]}
]})";

// Appends "end" and each tapped button key to calls, so a test can check both the callbacks and
// their order.
struct RecordingDelegate : QObject, SettingsScreenDelegate {
    QStringList calls;
    double styledHeight = 0;
    void settingsViewControllerDidEnd(SettingsScreen*) override { calls << QStringLiteral("end"); }
    // Only the "Second" section gets a height of its own; the 70 for the other section comes
    // without a view, which lets the header test show that such a height is ignored.
    double settingsHeaderHeight(SettingsScreen* s, QWidget*, int section) override
    {
        return s->keyForSection(section) == QLatin1String("Second") ? styledHeight : 70;
    }
    QWidget* settingsHeaderView(SettingsScreen* s, QWidget*, int section) override
    {
        // Only "Second" gets a view, a label reading "styled"; nullptr leaves the other section's
        // header to the screen.
        return s->keyForSection(section) == QLatin1String("Second") ? new QLabel(QStringLiteral("styled")) : nullptr;
    }
    void settingsButtonTapped(SettingsScreen*, const QString& key) override { calls << key; }
};

class SettingsScreenTest : public AppTest {
protected:
    // A settings screen on the test schema, loaded and shown on its own.
    SettingsScreen* open(const QSet<QString>& hidden = {}, SettingsScreenDelegate* delegate = nullptr,
                         QObject* owner = nullptr)
    {
        // The view is kept in m_views so TearDown destroys it.
        auto* view = new QWidget();
        m_views.emplace_back(view);
        auto* screen = new SettingsScreen();
        screen->setView(view);
        // The optional is dereferenced directly, so kSchema must stay a schema that read accepts.
        screen->setSchema(*SettingsSchema::read(kSchema));
        screen->setHiddenKeys(hidden);
        if (delegate)
            screen->setDelegate(delegate, owner);
        screen->setShowDoneButton(true);
        // The view is loaded only after the schema, hidden keys, delegate and Done button are set,
        // so the editors and headers are built with all of them.
        screen->loadViewIfNeeded();
        view->resize(320, 568);
        view->show();
        return screen;
    }
    template <class T>
    static T* editor(SettingsScreen* screen, const char* key)
    {
        // qobject_cast yields nullptr both for a key with no editor and for an editor of another
        // widget type, which is why tests assert non-null before using the result.
        return qobject_cast<T*>(screen->editorForKey(QLatin1String(key)));
    }
    void TearDown() override
    {
        // The views go before the base class's teardown runs.
        m_views.clear();
        AppTest::TearDown();
    }
    std::vector<std::unique_ptr<QWidget>> m_views;
};

// Every setting the app reads is an entry of the shipped schema, of the kind that stores what the app reads, with
// the default that the app reads while the key is unset.
TEST_F(SettingsScreenTest, TheShippedSchemaHoldsEverySettingTheAppReadsWithItsDefault)
{
    using Kind = SettingsEntry::Kind;
    struct Case {
        const char* key;
        Kind kind;
        QVariant defaultValue;
    };
    // Defaults are compared as strings, so the type matters: a bool false would read "false", not
    // the "0" expected for detectEndOfSpeech.
    const Case cases[] = {
        {"soundEffects", Kind::Switch, true},
        {"detectEndOfSpeech", Kind::Switch, 0},
        {"voiceSpeed", Kind::Choice, 2},
        {"voiceVolume", Kind::Slider, 1.0},
        {"TTSSpeed", Kind::Slider, 0},
        {"shouldSpeakAutomatically", Kind::Switch, false},
        {"textSize", Kind::Choice, 2},
        {"fontSize", Kind::Slider, 0},
        {"textFont", Kind::Choice, 1},
        {"boldText", Kind::Switch, QStringLiteral("NO")},
        {"AutoConnect", Kind::Switch, false},
        {"AutoConnectLogin", Kind::Text, QString()},
        {"AutoConnectPassword", Kind::SecureText, QString()},
    };
    const SettingsSchema schema = SettingsSchema::bundled();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const SettingsEntry* entry = schema.entry(QLatin1String(c.key));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->defaultValue.toString(), c.defaultValue.toString());
    }
    // Each key must exist in the bundled schema exactly as spelled here and be a button.
    for (const char* button : {"GiftApp", "TellFriend", "GoToWebiste", "GoToFacebookPage", "FollowUsOnTwitter",
                               "RateApp", "YourOpinion", "ShareAppOnEmail", "ShareAppOnSMS", "ShareAppOnWhatsApp",
                               "ShareAppOnFacebook", "ShareAppOnTwitter", "MoreApps"}) {
        const SettingsEntry* entry = schema.entry(QLatin1String(button));
        ASSERT_NE(entry, nullptr) << button;
        EXPECT_EQ(entry->kind, Kind::Button) << button;
    }
}

TEST_F(SettingsScreenTest, ASchemaWithAFaultyEntryIsRefusedWithItsReason)
{
    // In turn: an unknown kind, an entry without a key, titles and values of unequal length, min
    // above max, a top-level array, and truncated JSON.
    const QByteArray faulty[] = {
        R"({"sections": [{"key": "S", "entries": [{"kind": "dial", "key": "a"}]}]})",
        R"({"sections": [{"key": "S", "entries": [{"kind": "switch"}]}]})",
        R"({"sections": [{"key": "S", "entries": [{"kind": "choice", "key": "c", "titles": ["A"], "values": []}]}]})",
        R"({"sections": [{"key": "S", "entries": [{"kind": "slider", "key": "s", "min": 1, "max": 0}]}]})",
        R"([1, 2])",
        R"({"sections": )",
    };
    for (const QByteArray& json : faulty) {
        QString error;
        // Refusal is an empty optional, with the reason written to error.
        EXPECT_FALSE(SettingsSchema::read(json, &error).has_value()) << json.constData();
        EXPECT_FALSE(error.isEmpty()) << json.constData();
    }
}

// Each kind of entry shows the stored value or the default, and writes what the user sets; Done makes it last
// beyond a restart of the app.
TEST_F(SettingsScreenTest, EveryKindShowsItsValueAndDoneKeepsWhatTheUserSet)
{
    // Stored before the screen opens, so the choice shows "Fast" instead of its default "Normal".
    UserDefaults::standard().setObject(QStringLiteral("speed"), 3);
    SettingsScreen* screen = open();
    ASSERT_NE(editor<QCheckBox>(screen, "soundEffects"), nullptr);
    EXPECT_TRUE(editor<QCheckBox>(screen, "soundEffects")->isChecked()); // the default
    EXPECT_FALSE(editor<QCheckBox>(screen, "bold")->isChecked());
    // The default 1.0 sits at the slider's maximum position.
    EXPECT_EQ(editor<QSlider>(screen, "volume")->value(), editor<QSlider>(screen, "volume")->maximum());
    EXPECT_EQ(editor<QComboBox>(screen, "speed")->currentText(), QStringLiteral("Fast")); // stored
    ASSERT_NE(editor<QLineEdit>(screen, "login"), nullptr);
    ASSERT_NE(editor<QPushButton>(screen, "Rate"), nullptr);

    editor<QCheckBox>(screen, "soundEffects")->click();
    editor<QCheckBox>(screen, "bold")->click();
    // Position 2 stands for 0.3, which is checked after the restart.
    editor<QSlider>(screen, "volume")->setValue(2); // 0.1 + 2 × 0.1
    // Index 0 is "Slow", stored as value 1.
    editor<QComboBox>(screen, "speed")->setCurrentIndex(0);
    QTest::keyClicks(editor<QLineEdit>(screen, "login"), QStringLiteral("anna"));
    // The Done button is found by its object name and exists only because open sets
    // setShowDoneButton(true).
    QPushButton* done = screen->view()->findChild<QPushButton*>(QStringLiteral("btnSettingsDone"));
    ASSERT_NE(done, nullptr);
    ASSERT_TRUE(done->isVisible());
    done->click();

    // A restart: the store read afresh from its file.
    const QString file = UserDefaults::standard().filePath();
    // Rebuilding the store from its file drops anything kept only in memory.
    UserDefaults::resetForTesting(file);
    const UserDefaults& d = UserDefaults::standard();
    EXPECT_FALSE(d.boolForKey(QStringLiteral("soundEffects")));
    EXPECT_EQ(d.stringForKey(QStringLiteral("bold")), QStringLiteral("YES"));
    EXPECT_DOUBLE_EQ(d.doubleForKey(QStringLiteral("volume")), 0.3);
    EXPECT_EQ(d.integerForKey(QStringLiteral("speed")), 1);
    EXPECT_EQ(d.stringForKey(QStringLiteral("login")), QStringLiteral("anna"));
}

// The wheel over a slider or a closed choice scrolls the list and leaves the value and the settings file alone;
// once the user has tabbed or clicked into the control, the wheel changes it.
TEST_F(SettingsScreenTest, TheWheelScrollsTheListUntilTheUserIsInAControl)
{
    SettingsScreen* screen = open();
    // At 140 pixels high the list no longer fits; processing events lets the layout settle so the
    // scroll bar gets a nonzero maximum.
    screen->view()->resize(320, 140);
    QApplication::processEvents();
    QScrollBar* bar = screen->tableView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Synchronizes first so pending writes reach the file; a file that cannot be opened reads as
    // empty.
    auto fileContents = [] {
        UserDefaults::standard().synchronize();
        QFile file(UserDefaults::standard().filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileContents();
    auto rollDown = [](QWidget* control) {
        const QPointF at(control->width() / 2.0, control->height() / 2.0);
        // An angle delta of -120 is one wheel notch downward.
        QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &wheel);
    };
    const struct {
        const char* key;
        std::function<int(QWidget*)> value;
    } cases[] = {
        {"speed", [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); }},
        {"volume", [](QWidget* w) { return static_cast<QSlider*>(w)->value(); }},
    };
    // The unfocused pass runs first, so the file comparison after it sees no wheel changes; the
    // focused pass is meant to change values, so no file check follows it.
    for (bool focused : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.key) + (focused ? " focused" : " not focused"));
            QWidget* control = screen->editorForKey(QLatin1String(c.key));
            ASSERT_NE(control, nullptr);
            // Scrolling to the top and then bringing the control into view gives a baseline that
            // the unfocused wheel must move past.
            bar->setValue(0);
            screen->tableView()->ensureWidgetVisible(control);
            const int scrolled = bar->value();
            if (focused)
                control->setFocus(Qt::TabFocusReason);
            else
                control->clearFocus();
            const int value = c.value(control);
            rollDown(control);
            if (focused) {
                EXPECT_NE(c.value(control), value);
                EXPECT_EQ(bar->value(), scrolled);
            } else {
                EXPECT_EQ(c.value(control), value);
                EXPECT_GT(bar->value(), scrolled) << "the list scrolled";
                EXPECT_FALSE(control->hasFocus());
            }
        }
        if (!focused)
            EXPECT_EQ(fileContents(), before);
    }
    // After the focused pass the choice moved one notch down from its default index 1 (value 2) to
    // index 2, so the store read afresh holds 3, showing the wheel's change was written.
    UserDefaults::resetForTesting(UserDefaults::standard().filePath());
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("speed")), 3);
}

TEST_F(SettingsScreenTest, HiddenKeysAreNotShownAndAnEmptySetShowsEveryEntry)
{
    // Hidden keys get no editor at all, while the other entries still get theirs.
    SettingsScreen* hiding = open({QStringLiteral("login"), QStringLiteral("password")});
    EXPECT_EQ(hiding->editorForKey(QStringLiteral("login")), nullptr);
    EXPECT_EQ(hiding->editorForKey(QStringLiteral("password")), nullptr);
    EXPECT_NE(hiding->editorForKey(QStringLiteral("Rate")), nullptr);
    SettingsScreen* all = open({});
    EXPECT_NE(all->editorForKey(QStringLiteral("login")), nullptr);
    EXPECT_NE(all->editorForKey(QStringLiteral("password")), nullptr);
}

// The delegate's header view with its height; a height without a view, or a view of height 0, takes the default.
TEST_F(SettingsScreenTest, HeadersComeFromTheDelegateAndButtonRowsReportTheirKeys)
{
    RecordingDelegate delegate;
    delegate.styledHeight = 55;
    // The delegate is passed as its own owner.
    SettingsScreen* screen = open({}, &delegate, &delegate);
    auto* first = screen->view()->findChild<QLabel*>(QStringLiteral("settingsHeader0"));
    auto* second = screen->view()->findChild<QLabel*>(QStringLiteral("settingsHeader1"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->text(), QStringLiteral("Sound")); // no view of its own: the title, at the default height
    // The first section's 70 has no view to apply to, so its title label is given the default
    // height, which is kept for comparison.
    EXPECT_NE(first->height(), 70);
    const int defaultHeight = first->height();
    EXPECT_EQ(second->text(), QStringLiteral("styled"));
    EXPECT_EQ(second->height(), 55);

    // A height of 0 with a view must also fall back to the default, seen after a reload rebuilds
    // the headers.
    delegate.styledHeight = 0;
    screen->reload();
    second = screen->view()->findChild<QLabel*>(QStringLiteral("settingsHeader1"));
    EXPECT_EQ(second->text(), QStringLiteral("styled"));
    EXPECT_EQ(second->height(), defaultHeight);

    // Button taps and Done must reach the delegate in that order: first the key, then "end".
    editor<QPushButton>(screen, "Rate")->click();
    screen->view()->findChild<QPushButton*>(QStringLiteral("btnSettingsDone"))->click();
    EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("Rate"), QStringLiteral("end")}));
}

// With no secret store on this machine the password entry says so, takes nothing, and the settings file never
// holds a password, not even one an older version left there.
TEST_F(SettingsScreenTest, WithoutASecretStoreThePasswordEntrySaysSoAndTheFileHoldsNoPassword)
{
    // No session bus, so no secret service, whatever the machine runs.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // A bus address that cannot be reached stands in for a machine without a session bus; the
    // scope guard restores the old value however the test ends.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    const auto restore = qScopeGuard([bus] { qputenv("DBUS_SESSION_BUS_ADDRESS", bus); });
    // A password left in the plain settings file, which the screen must not keep.
    UserDefaults::standard().setObject(QStringLiteral("password"), QStringLiteral("old-secret"));
    UserDefaults::standard().synchronize();
    SettingsScreen* screen = open();
    auto* field = editor<QLineEdit>(screen, "password");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // The placeholder is awaited because the check for the secret store may finish after the
    // screen is shown.
    ASSERT_EVENTUALLY(field->placeholderText().contains(QStringLiteral("No secret store")), 30000);
    EXPECT_FALSE(field->isEnabled());
    screen->view()->findChild<QPushButton*>(QStringLiteral("btnSettingsDone"))->click();

    QFile file(UserDefaults::standard().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    // Neither the key nor the old value may be left in the file once Done has written it.
    EXPECT_FALSE(contents.contains("password"));
    EXPECT_FALSE(contents.contains("old-secret"));
}

}
