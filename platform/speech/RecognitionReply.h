#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The recognition interface's JSON reply. Read with QJsonDocument, whose parser bounds the nesting depth, so a
// hostile reply cannot exhaust the stack.
struct RecognitionReply {
    enum class Kind {
        Transcript,   // the service heard something: `transcript` holds the best reading
        NoResult,     // the service answered but recognised nothing
        ServiceError, // an error object
        Malformed,    // not the JSON the interface sends
    };
    Kind kind = Kind::Malformed;
    std::optional<QString> transcript;

    static RecognitionReply parse(const QByteArray& json);
};
