// Every script a catalogue language is written in must reach the screen as glyphs, not as empty boxes: the set-up
// installs the fonts, and Qt's font fallback has to find one for each character.
#include "model/KLLinguist.h"
#include "support/TestEnvironment.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace {

class ScriptFontsTest : public AppTest {};

bool drawsWithoutMissingGlyph(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const quint32 index : run.glyphIndexes())
            if (index == 0) // the font's missing glyph: an empty box on the screen
                return false;
    return true;
}

// The characters of `text` that the fonts Qt picks for it draw as the missing glyph; empty when all are drawn.
QString charactersWithoutGlyph(const QString& text, const QFont& font)
{
    if (drawsWithoutMissingGlyph(text, font))
        return {};
    QString missing;
    for (const uint character : text.toUcs4()) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1);
        if (!drawsWithoutMissingGlyph(one, font))
            missing += one;
    }
    return missing.isEmpty() ? text : missing;
}

TEST_F(ScriptFontsTest, EveryCatalogueLanguageIsDrawnInItsOwnScript)
{
    const QList<KLLanguage*> languages = KLLinguist::sharedInstance()->languages();
    ASSERT_GT(languages.size(), 100);
    const QFont font; // the application font, as the text views start with it
    for (const KLLanguage* language : languages) {
        const QString sample = language->nativeName() + QLatin1Char(' ') + language->name();
        EXPECT_EQ(charactersWithoutGlyph(sample, font), QString())
            << language->code().toStdString() << ": " << sample.toStdString();
    }
}

TEST_F(ScriptFontsTest, TextsBeyondTheCatalogueNamesAreDrawnToo)
{
    // Translations bring whole sentences: punctuation of other scripts, and emoji that users type.
    const char* const samples[] = {
        "日本語のテキスト、です。",
        "中文（简体）：你好！",
        "한국어 문장입니다.",
        "مرحبا بالعالم؟",
        "שלום עולם",
        "नमस्ते दुनिया।",
        "สวัสดีครับ",
        "ሰላም ዓለም።",
        "ꯃꯩꯇꯩꯂꯣꯟ",
        "😀👍🎉",
    };
    for (const char* sample : samples) {
        const QString text = QString::fromUtf8(sample);
        EXPECT_EQ(charactersWithoutGlyph(text, QFont()), QString()) << sample;
    }
}

} // namespace
