// The main of every test executable: a headless QApplication, a private home for settings and data,
// and the source resources as the bundle.
#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

// The sanitizers' settings travel with the binary: a list-valued ENVIRONMENT given to the test discovery reaches
// the tests only in part, so the suppressions of other libraries' own leaks (tests/lsan.supp) would be lost.
// Options from the environment still come on top of these.
extern "C" {
const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=1"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// The rules of tests/lsan.supp, put in by the build.
const char* __lsan_default_suppressions() { return DRAGOMAN_LSAN_SUPPRESSIONS; }
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    TestEnvironment::isolateHome();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("DragomanTests"));
    QApplication::setApplicationName(QStringLiteral("DragomanTests"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TestEnvironment());
    return RUN_ALL_TESTS();
}
