#include "platform/speech/RecognitionReply.h"

#include "platform/LoneSurrogates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

RecognitionReply RecognitionReply::parse(const QByteArray& json)
{
    RecognitionReply reply;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // The interface always answers with an object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return reply;
    const QJsonObject root = document.object();
    if (root.contains(QLatin1String("error"))) {
        reply.kind = Kind::ServiceError;
        return reply;
    }
    // Each result covers the next stretch of audio; its first alternative is the most likely reading.
    QStringList parts;
    for (const QJsonValue& result : root.value(QLatin1String("results")).toArray()) {
        const QJsonArray alternatives = result.toObject().value(QLatin1String("alternatives")).toArray();
        if (alternatives.isEmpty())
            continue;
        const QString text = alternatives.first().toObject().value(QLatin1String("transcript")).toString().trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    if (parts.isEmpty()) {
        reply.kind = Kind::NoResult;
        return reply;
    }
    reply.kind = Kind::Transcript;
    // The transcript goes into the text views and the history as it is: no half of a character may reach them.
    reply.transcript = LoneSurrogates::replace(parts.join(QLatin1Char(' ')));
    return reply;
}
