#include "platform/speech/RecognitionReply.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <QStringList>
#include <sstream>

namespace pt = boost::property_tree;

RecognitionReply RecognitionReply::parse(const QByteArray& json)
{
    RecognitionReply reply;
    pt::ptree root;
    try {
        std::istringstream in(json.toStdString());
        pt::read_json(in, root);
    } catch (const pt::ptree_error&) {
        return reply;
    }
    // A JSON array reads as children without names; the interface always answers with an object.
    if (!root.empty() && root.front().first.empty())
        return reply;
    if (root.get_child_optional("error")) {
        reply.kind = Kind::ServiceError;
        return reply;
    }
    // Each result covers the next stretch of audio; its first alternative is the most likely reading.
    QStringList parts;
    if (const auto results = root.get_child_optional("results")) {
        for (const auto& result : *results) {
            const auto alternatives = result.second.get_child_optional("alternatives");
            if (!alternatives || alternatives->empty())
                continue;
            const QString text =
                QString::fromStdString(alternatives->front().second.get<std::string>("transcript", "")).trimmed();
            if (!text.isEmpty())
                parts << text;
        }
    }
    if (parts.isEmpty()) {
        reply.kind = Kind::NoResult;
        return reply;
    }
    reply.kind = Kind::Transcript;
    reply.transcript = parts.join(QLatin1Char(' '));
    return reply;
}
