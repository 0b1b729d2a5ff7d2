#pragma once
// The real conversation screen with the real recognizer: a recognition server on 127.0.0.1 and a sentence
// spoken by espeak-ng standing in for the microphone. The screen writes down what a user would see at each
// of the recognizer's reports.
#include "TranslatingFixture.h"

#include <QStringList>

class ListeningScreen : public KLViewController {
public:
    // One line per moment: the report, the notice shown, the stop and cancel buttons, the listen button's
    // image and title.
    QStringList trace;
    void note(const QString& moment);
    // The loudest level the meter has read: what its lit units can show, however seldom a test looks.
    float loudestForMeter = 0.0f;
    float audioLevelForVuMeter() override;

    void recognizerDidBeginRecording(KLRecognizer* recognizer) override;
    void recognizerDidFinishRecording(KLRecognizer* recognizer) override;
    void recognizer(KLRecognizer* recognizer, const std::optional<QString>& results) override;
    void recognizer(KLRecognizer* recognizer, const SpeechError& error,
                    const std::optional<QString>& suggestion) override;
    // The synthesizer's reports: "start", "cancel" or "finish", a colon, the spoken text.
    QStringList spoken;
    void speechSynthesizerDidStartSpeechUtterance(SpeechSynthesizer* synthesizer,
                                                  const SpeechUtterance& utterance) override;
    void speechSynthesizerDidCancelSpeechUtterance(SpeechSynthesizer* synthesizer,
                                                   const SpeechUtterance& utterance) override;
    void speechSynthesizerDidFinishSpeechUtterance(SpeechSynthesizer* synthesizer,
                                                   const SpeechUtterance& utterance) override;
};

class ListeningTest : public TranslatingTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The edition with the translation and recognition services on this machine and the spoken sentence
    // as the microphone, `speed` times faster than real time.
    void useEditionWithSpeech(const QString& edition, double speed = 4.0, std::map<QString, QByteArray> files = {});
    ListeningScreen* showListeningScreen();
    // Presses listen and waits until the dictation has ended (state 0 and a result or failure noted).
    bool dictate(ListeningScreen* screen, QAbstractButton* button = nullptr);
    static bool ended(const ListeningScreen* screen);

    std::unique_ptr<LoopbackHttpServer> recognition;
    QString spokenWav;
};
