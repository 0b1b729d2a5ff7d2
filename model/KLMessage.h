#pragma once
#include <QString>
#include <optional>

// One bubble of the conversation: a text and its side.
class KLMessage {
public:
    // The bubble's side; the cell lays type 0 against the right edge, type 1 against the left.
    enum AuthorType : int { OtherLanguage = 0, CurrentLanguage1 = 1 };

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
