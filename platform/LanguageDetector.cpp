#include "platform/LanguageDetector.h"

#include <cld2/public/compact_lang_det.h>

namespace LanguageDetector {
namespace {
// Fewer letters than this tell no language apart, whatever the detector makes of them.
constexpr int kMinimumLetters = 3;

int letterCount(const QString& text)
{
    int letters = 0;
    for (const QChar c : text)
        if (c.isLetter())
            ++letters;
    return letters;
}
}

QString languageOfText(const QString& text)
{
    if (letterCount(text) < kMinimumLetters)
        return {};
    const QByteArray utf8 = text.toUtf8();
    bool reliable = false;
    const CLD2::Language language =
        CLD2::DetectLanguage(utf8.constData(), static_cast<int>(utf8.size()), true, &reliable);
    // CLD2 answers English when it cannot tell; only its own verdict of a reliable answer counts.
    if (!reliable || language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE)
        return {};
    return QString::fromLatin1(CLD2::LanguageCode(language));
}

}
