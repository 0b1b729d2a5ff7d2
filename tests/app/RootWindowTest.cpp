#include "app/RootWindow.h"
#include "platform/Device.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QScreen>
#include <memory>

namespace {

using RootWindowTest = AppTest;

// The first window takes its layout's size where the screen has room, and the screen's free area where it has
// not (the headless screen is 800 × 600: the pad layout's 1024 × 720 does not fit, the phone's width does).
TEST_F(RootWindowTest, TheFirstWindowFitsTheScreen)
{
    useBundle(makeBundle());
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    const struct {
        Device::Idiom idiom;
        QSize layout;
    } cases[] = {{Device::Idiom::Pad, {1024, 720}}, {Device::Idiom::Phone, {420, 780}}};
    for (const auto& c : cases) {
        Device::setIdiom(c.idiom);
        std::unique_ptr<QWidget> window(makeRootWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->size(), c.layout.boundedTo(room)) << c.layout.width();
        EXPECT_LE(window->width(), room.width());
        EXPECT_LE(window->height(), room.height());
    }
    Device::setIdiom(Device::Idiom::Pad);
}

}
