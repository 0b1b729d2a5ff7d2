// The main of every test executable: a headless QApplication, a private home for settings and data,
// and the source resources as the bundle.
#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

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
