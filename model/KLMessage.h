#pragma once
#include <QString>
#include <optional>

// One bubble of the conversation: a text and its side (1: written in the current language 1, 0: the other).
class KLMessage {
public:
    KLMessage(std::optional<QString> message, int authorType) : m_message(std::move(message)), m_authorType(authorType)
    {}

    const std::optional<QString>& message() const { return m_message; }
    void setMessage(std::optional<QString> message) { m_message = std::move(message); }
    int authorType() const { return m_authorType; }
    void setAuthorType(int authorType) { m_authorType = authorType; }

private:
    std::optional<QString> m_message;
    int m_authorType = 0;
};
