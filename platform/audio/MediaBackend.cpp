/*
 * Decides once per run whether sounds can play. It loads the GStreamer library at run time, starts
 * it and looks up each element Qt's pipeline needs. The first missing piece is named, the reason
 * is logged, and the answer is cached for every later call.
 */
#include "platform/audio/MediaBackend.h"

#include "platform/Log.h"

#include <QLibrary>

namespace {
// What Qt's player and audio output put in their pipelines.
constexpr const char* kNeededElements[] = {"uridecodebin", "input-selector", "queue",        "identity",
                                           "videoconvert", "videoscale",     "audioconvert", "audioresample",
                                           "volume",       "autoaudiosink"};

// Looked up at run time, so the app does not link GStreamer itself: only Qt's backend plugin does.
QString missingElement(QString* reason)
{
    // Version 0 makes the loader look on Unix for the library file with the .so.0 suffix.
    QLibrary gstreamer(QStringLiteral("gstreamer-1.0"), 0);
    using InitCheck = int (*)(int*, char***, void**);
    using FactoryFind = void* (*)(const char*);
    using ObjectUnref = void (*)(void*);
    const auto init = reinterpret_cast<InitCheck>(gstreamer.resolve("gst_init_check"));
    const auto find = reinterpret_cast<FactoryFind>(gstreamer.resolve("gst_element_factory_find"));
    const auto unref = reinterpret_cast<ObjectUnref>(gstreamer.resolve("gst_object_unref"));
    if (!init || !find || !unref) {
        *reason = QStringLiteral("GStreamer is not installed");
        return QStringLiteral("gstreamer");
    }
    // Null arguments: no command line is handed to GStreamer, and a zero return means it could not
    // start.
    if (!init(nullptr, nullptr, nullptr)) {
        *reason = QStringLiteral("GStreamer does not start");
        return QStringLiteral("gstreamer");
    }
    for (const char* name : kNeededElements) {
        void* factory = find(name);
        if (!factory) {
            *reason =
                QStringLiteral("GStreamer has no element \"%1\" (its base and good plugins)").arg(QLatin1String(name));
            return QLatin1String(name);
        }
        // Each factory found is released at once, because only whether it exists matters here.
        unref(factory);
    }
    return {};
}
}

bool MediaBackend::canPlaySounds()
{
    // A function-local static: the check and its warning run on the first call only, and every
    // later call returns the stored answer.
    static const bool usable = [] {
        QString reason;
        if (missingElement(&reason).isEmpty())
            return true;
        qCWarning(lcPlatform).noquote() << "sounds are off:" << reason;
        return false;
    }();
    return usable;
}
