/*
 * Remembers, for the whole process, whether new dictation inputs read the microphone or a WAV file
 * at a given speed; create builds a fresh input from that choice each time.
 */
#include "platform/speech/DictationInput.h"

#include "platform/audio/MicrophoneInput.h"
#include "platform/audio/WavFileInput.h"

namespace DictationInput {
namespace {
struct Choice {
    QString path; // empty: the microphone
    double speed = 1.0;
};
Choice& choice()
{
    static Choice current;
    return current;
}
}

bool useFile(const QString& path, QString* error, double speed)
{
    // The file is opened only to check it; on failure the previous choice stays.
    WavFileInput probe(path);
    if (!probe.isAvailable()) {
        if (error)
            *error = probe.error();
        return false;
    }
    choice() = Choice{path, speed};
    return true;
}

void useMicrophone() { choice() = Choice{}; }

AudioInput* create(QObject* parent)
{
    if (choice().path.isEmpty())
        return new MicrophoneInput(parent);
    return new WavFileInput(choice().path, choice().speed, parent);
}

void resetForTesting() { useMicrophone(); }
}
