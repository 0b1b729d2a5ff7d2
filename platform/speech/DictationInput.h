#pragma once
#include <QString>

class AudioInput;
class QObject;

// Where dictation audio comes from: the microphone, or a WAV file standing in for it
// (tests, and the app's option for trying dictation without a microphone).
namespace DictationInput {
// Every later dictation reads this 16 kHz, mono, 16-bit WAV file, `speed` times faster than real time.
// False, with the reason, when the file cannot serve.
bool useFile(const QString& path, QString* error = nullptr, double speed = 1.0);
void useMicrophone();
// A new input for one transaction.
AudioInput* create(QObject* parent);
void resetForTesting();
}
