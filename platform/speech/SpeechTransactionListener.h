#pragma once
#include "platform/speech/SpeechError.h"

#include <QString>
#include <optional>

class DictationTransaction;

// Receives the course of a dictation transaction, always on the main thread and never from inside the call
// that started, stopped or cancelled it. A transaction reports recording began before recording finished and
// ends with exactly one recognition or one failure. Implementers are QObjects: a transaction whose listener
// is destroyed stops quietly.
class SpeechTransactionListener {
public:
    virtual ~SpeechTransactionListener() = default;
    virtual void transactionDidBeginRecording(DictationTransaction* transaction) = 0;
    virtual void transactionDidFinishRecording(DictationTransaction* transaction) = 0;
    // The best recognised phrase, or absent when the service recognised nothing.
    virtual void transactionDidFinishWithResult(DictationTransaction* transaction,
                                                const std::optional<QString>& text) = 0;
    virtual void transactionDidFail(DictationTransaction* transaction, const SpeechError& error,
                                    const std::optional<QString>& suggestion) = 0;
};
