/*
 * Checks how a KLNode picks its active side, resolves its languages from codes, notifies observers
 * of old and new values, and swaps its two sides. Languages are never held by the node: each read
 * looks the stored code up in the shared KLLinguist catalogue, so the tests compare against
 * `languageForCode` results and pointer identity. Observers registered with `addObserver` receive
 * the key, the old value and the new value, and the swap test uses their call order to show the
 * sequence of steps inside `swapContent`.
 */
#include "ModelTest.h"

#include "model/KLLinguist.h"
#include "model/KLNode.h"

namespace {

class KLNodeTest : public ModelTest {};

TEST_F(KLNodeTest, ActiveSideAndLanguagesFollowTheCodes)
{
    KLLinguist* linguist = KLLinguist::sharedInstance();
    KLNode node;
    node.setText1(QStringLiteral("one"));
    node.setText2(QStringLiteral("two"));
    node.setCodeL1(QStringLiteral("en_GB"));
    node.setCodeL2(QStringLiteral("es_ES"));
    // Only component 1 selects side one; each of 0, 2 and -1 falls to side two, both for the text
    // and for the language.
    const struct {
        int component;
        const char* text;
        const char* code;
    } cases[] = {{0, "two", "es_ES"}, {1, "one", "en_GB"}, {2, "two", "es_ES"}, {-1, "two", "es_ES"}};
    for (const auto& c : cases) {
        node.setActiveComponent(c.component);
        EXPECT_EQ(node.activeText(), QString::fromUtf8(c.text)) << c.component;
        // The expected language is the catalogue's record for the code, so this compares identity,
        // not just equal codes.
        EXPECT_EQ(node.activeLanguage(), linguist->languageForCode(QString::fromUtf8(c.code))) << c.component;
    }
    // Languages are the catalogue's own records, looked up at every read.
    KLNode other;
    other.setCodeL1(QStringLiteral("en_GB"));
    // Two nodes with the same code get the very same record pointer.
    EXPECT_EQ(node.l1(), other.l1());
    node.setCodeL1(QStringLiteral("xx_GONE"));
    // An unknown code resolves to null, yet the code itself is kept as given.
    EXPECT_EQ(node.l1(), nullptr);
    EXPECT_EQ(node.codeL1(), QStringLiteral("xx_GONE"));
    node.setCodeL1(QStringLiteral("fr_FR"));
    EXPECT_EQ(node.l1(), linguist->languageForCode(QStringLiteral("fr_FR")));
}

TEST_F(KLNodeTest, SettersNotifyOldAndNewValuesTellingAbsentFromEmpty)
{
    KLNode node;
    QStringList seen;
    // An invalid QVariant prints as absent and a valid one in quotes, so an empty string and a
    // missing value read differently.
    auto describe = [](const QVariant& v) {
        return v.isValid() ? QLatin1Char('"') + v.toString() + QLatin1Char('"') : QStringLiteral("absent");
    };
    for (const char* key : {"text1", "text2", "codeL2"})
        node.addObserver(QLatin1String(key), &node, [&](const QString& k, const QVariant& o, const QVariant& n) {
            seen << k + QLatin1Char(' ') + describe(o) + QLatin1String("->") + describe(n);
        });
    node.setText1(QString(""));
    // Setting the same empty string again still notifies, with "" as both old and new value.
    node.setText1(QString(""));
    node.setText2(QStringLiteral("hola"));
    node.setText2(std::nullopt);
    node.setCodeL2(QStringLiteral("es_ES"));
    // A null QString clears the code just as nullopt clears a text: the new value arrives as
    // absent.
    node.setCodeL2(QString());
    EXPECT_EQ(seen, (QStringList{"text1 absent->\"\"", "text1 \"\"->\"\"", "text2 absent->\"hola\"",
                                 "text2 \"hola\"->absent", "codeL2 absent->\"es_ES\"", "codeL2 \"es_ES\"->absent"}));
}

TEST_F(KLNodeTest, SwapExchangesSidesAndMovesTheLanguagePair)
{
    KLLinguist* linguist = KLLinguist::sharedInstance();
    KLNode node;
    node.setText1(QStringLiteral("A"));
    node.setText2(QStringLiteral("B"));
    node.setCodeL1(QStringLiteral("en_GB"));
    node.setCodeL2(QStringLiteral("es_ES"));
    node.setActiveComponent(2);
    QStringList order;
    // Registered in this order so that the expected order below shows notifications follow the
    // steps of the swap, not registration.
    for (const char* key : {"text2", "codeL1", "text1", "codeL2"})
        node.addObserver(QLatin1String(key), &node,
                         [&](const QString& k, const QVariant&, const QVariant&) { order << k; });
    QString languageTwoDuringTexts;
    node.addObserver(QStringLiteral("text1"), &node, [&](const QString&, const QVariant&, const QVariant&) {
        // Samples the shared linguist's second language at the moment text1 changes, to show when
        // the pair is swapped relative to the texts.
        languageTwoDuringTexts = linguist->l2()->code();
    });
    node.swapContent();
    EXPECT_EQ(order, (QStringList{"codeL1", "codeL2", "text1", "text2"}));
    EXPECT_EQ(languageTwoDuringTexts, QStringLiteral("en_GB")); // the pair followed before the texts moved
    EXPECT_EQ(node.codeL1(), QStringLiteral("es_ES"));
    EXPECT_EQ(node.codeL2(), QStringLiteral("en_GB"));
    EXPECT_EQ(node.text1(), QStringLiteral("B"));
    EXPECT_EQ(node.text2(), QStringLiteral("A"));
    // The active component stays 2; only contents and codes move between the sides.
    EXPECT_EQ(node.activeComponent(), 2);
    EXPECT_EQ(linguist->l1()->code(), QStringLiteral("es_ES"));
    EXPECT_EQ(linguist->l2()->code(), QStringLiteral("en_GB"));
}

}
