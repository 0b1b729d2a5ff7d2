#include "app/KLAppDelegate.h"
#include "app/KLConfigurator.h"
#include "app/RootWindow.h"
#include "platform/Bundle.h"
#include "platform/Device.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Names first: the settings store is placed by them.
    QApplication::setOrganizationName(QStringLiteral("Dragoman"));
    QApplication::setApplicationName(QStringLiteral("Dragoman"));
    QApplication::setApplicationVersion(Bundle::main().shortVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Voice and text translation."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption idiomOption(QStringLiteral("idiom"), QStringLiteral("Lay the screens out for a phone or a pad."),
                                         QStringLiteral("phone|pad"));
    parser.addOption(idiomOption);
    parser.process(app);
    if (parser.isSet(idiomOption) && !Device::setIdiomFromName(parser.value(idiomOption))) {
        std::fprintf(stderr, "--idiom takes phone or pad\n");
        return 2;
    }

    KLAppDelegate delegate;
    delegate.followApplicationState();
    if (!delegate.didFinishLaunching())
        return 1;
    QApplication::setApplicationDisplayName(KLConfigurator::sharedInstance()->localize(QStringLiteral("AppName")));

    delegate.window = makeRootWindow();
    delegate.window->show();
    return QApplication::exec();
}
