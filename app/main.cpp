/*
 * Entry point. Builds a QCoreApplication for --help or --version and a QApplication otherwise,
 * names it, and parses --idiom, --dictation-input and --quit-after-first-frame. It then runs the
 * delegate's launch, builds and shows the root window, and enters the event loop. A bad option
 * value exits with code 2 and a message on stderr; a failed launch exits with 1. The window
 * reaches the delegate and the notices only after show(), so prompts and alerts stand over a
 * visible window.
 */
#include "app/FirstFrameQuit.h"
#include "app/KLAppDelegate.h"
#include "app/RootWindow.h"
#include "config/KLConfigurator.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/speech/DictationInput.h"
#include "platform/ui/WindowTitle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
void nameTheApplication()
{
    // Names first: the settings store is placed by them.
    QCoreApplication::setOrganizationName(QStringLiteral("Dragoman"));
    // Each call reads shortVersion at start-up; --version prints this value.
    QCoreApplication::setApplicationName(QStringLiteral("Dragoman"));
    QCoreApplication::setApplicationVersion(Bundle::main().shortVersion());
}

// Where the service keys go: the settings file and the environment variables that override it.
QString serviceKeysHelp()
{
    return QStringLiteral(
               "Voice and text translation.\n"
               "\n"
               "Service keys and hosts are read from the environment, then from the settings file\n"
               "  %1\n"
               "  DRAGOMAN_GOOGLETRANSLATEAPIKEY       translation service key (setting GoogleTranslateAPIKey)\n"
               "  DRAGOMAN_SPEECHKITID, DRAGOMAN_SPEECHAPPKEY\n"
               "                                       speech service id and key (SpeechKitID, SpeechAppKey)\n"
               "Settings such as GoogleTranslateAPIBaseURL and SpeechServiceHost point the services\n"
               "elsewhere; the README lists them.")
        .arg(UserDefaults::standard().filePath());
}

bool wantsOnlyInformation(int argc, char* argv[])
{
    // Starts at 1 to skip the program name. Only whole arguments match, so "-hv" or "--help=x"
    // still get a full QApplication.
    for (int i = 1; i < argc; ++i)
        for (const char* flag : {"-h", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], flag) == 0)
                return true;
    return false;
}
}

int main(int argc, char* argv[])
{
    // --help and --version answer on a terminal without a display.
    std::unique_ptr<QCoreApplication> app(wantsOnlyInformation(argc, argv) ? new QCoreApplication(argc, argv)
                                                                           : new QApplication(argc, argv));
    // Must come before parser.process: the version option prints the application version set here.
    nameTheApplication();

    QCommandLineParser parser;
    parser.setApplicationDescription(serviceKeysHelp());
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption idiomOption(QStringLiteral("idiom"),
                                         QStringLiteral("Lay the screens out for a phone or a pad (default)."),
                                         QStringLiteral("phone|pad"));
    parser.addOption(idiomOption);
    const QCommandLineOption dictationOption(
        QStringLiteral("dictation-input"),
        QStringLiteral("Dictate from a 16 kHz mono 16-bit WAV file instead of the microphone."),
        QStringLiteral("file.wav"));
    parser.addOption(dictationOption);
    const QCommandLineOption firstFrameOption(
        QStringLiteral("quit-after-first-frame"),
        QStringLiteral("Quit once the window has been painted (start-up checks)."));
    parser.addOption(firstFrameOption);
    // On --help or --version, process() prints and ends the process itself, as it does on an
    // unknown option. That is why a QCoreApplication is enough for those flags.
    parser.process(*app);
    // A name that setIdiomFromName rejects, such as "--idiom tablet", stops here with exit code 2
    // before any window exists.
    if (parser.isSet(idiomOption) && !Device::setIdiomFromName(parser.value(idiomOption))) {
        std::fprintf(stderr, "--idiom takes phone or pad\n");
        return 2;
    }

    if (parser.isSet(dictationOption)) {
        QString error;
        // The file is checked before launch, so an unusable file ends the run with its error text
        // rather than failing later during dictation.
        if (!DictationInput::useFile(parser.value(dictationOption), &error)) {
            std::fprintf(stderr, "--dictation-input: %s\n", qPrintable(error));
            return 2;
        }
    }

    KLAppDelegate delegate;
    // Connected before the event loop runs, so no state change delivered by the loop is missed.
    delegate.followApplicationState();
    if (!delegate.didFinishLaunching())
        return 1;
    // Qt adds the display name to every window's title.
    QApplication::setApplicationDisplayName(
        WindowTitle::fitted(KLConfigurator::sharedInstance()->localize(QStringLiteral("AppName"))));

    QWidget* window = makeRootWindow();
    // Installed before show(), so the first paint of the window is the one caught.
    if (parser.isSet(firstFrameOption))
        quitAfterFirstFrame();
    window->show();
    // A prompt that fell due at launch shows now, over the window.
    delegate.setWindow(window);
    // delegate.window is the QPointer just set; it converts to the raw window pointer.
    showUserNotices(delegate.window);
    // The unique_ptr keeps the application object alive until exec returns and main ends.
    return QApplication::exec();
}
