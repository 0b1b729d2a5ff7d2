/*
 * Answers the layout idiom. A value set for this run by setIdiom or setIdiomFromName wins;
 * otherwise the stored "deviceIdiom" setting decides.
 */
#include "platform/Device.h"

#include "platform/UserDefaults.h"

#include <optional>

namespace {
const char* const kIdiomKey = "deviceIdiom";
std::optional<Device::Idiom> g_override; // from --idiom, for this run only
}

Device::Idiom Device::idiom()
{
    if (g_override)
        return *g_override;
    // Only the stored text "phone" gives a phone; any other value, or none, gives a pad.
    return UserDefaults::standard().stringForKey(kIdiomKey) == QLatin1String("phone") ? Idiom::Phone : Idiom::Pad;
}

void Device::setIdiom(Idiom idiom) { g_override = idiom; }

bool Device::setIdiomFromName(const QString& name)
{
    if (name == QLatin1String("phone")) {
        setIdiom(Idiom::Phone);
        return true;
    }
    if (name == QLatin1String("pad")) {
        setIdiom(Idiom::Pad);
        return true;
    }
    return false;
}

QSize Device::minimumWindowSize() { return isPad() ? QSize(720, 560) : QSize(390, 560); }
