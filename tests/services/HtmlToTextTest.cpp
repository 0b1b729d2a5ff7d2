/*
 * Checks HtmlToText's two entry points against tables of input and expected output. convert drops
 * tags and comments, folds white space and then decodes character references, while
 * decodeCharacterReferences only decodes named and numeric references. Each table is an array of
 * Case rows, and each loop turns both strings into QString and prints the row's label when they
 * differ. One test checks that convert leaves a shared copy of its argument untouched, and another
 * walks a sample of the HTML 4 entity table.
 */
#include "services/HtmlToText.h"

#include <gtest/gtest.h>

namespace {

// One table row: a label printed on failure, and null-terminated UTF-16 input and expected output,
// so rows can hold non-Latin text and \U escapes directly.
struct Case {
    const char* what;
    const char16_t* html;
    const char16_t* text;
};

TEST(HtmlToTextTest, ConvertsTheServicesHtmlToPlainText)
{
    // The rows fix the order of steps. Folding runs before decoding, so "&#10;&#10;" still yields
    // two newlines. A closing block tag such as </p> or </h1> becomes one space. A closing tag
    // from the inline list (a, b, i, q, em, cite, abbr, acronym, label, span, strong, in any
    // letter case) leaves nothing, and so does any opening tag. Spaces at either end are dropped,
    // and an unclosed comment swallows the rest of the text.
    const Case cases[] = {
        {"apostrophe, double space, bold", u"It&#39;s  a <b>test</b>", u"It's a test"},
        {"digits", u"1, 2, 3 and 8", u"1, 2, 3 and 8"},
        {"non-Latin with an inline tag", u"Привет, <i>мир</i> — 你好", u"Привет, мир — 你好"},
        {"comment with tags inside", u"a<!-- hidden <b>x</b> -->b", u"ab"},
        {"unclosed comment runs to the end", u"kept<!-- never closed", u"kept"},
        {"closing block tags part the words", u"<p>one</p><p>two</p>", u"one two"},
        {"no space after the last tag", u"<div>one</div>", u"one"},
        {"no space before the first text", u"</p>one", u"one"},
        {"closing inline tags join", u"<b>bold</b>text <SPAN>x</SPAN>y <Strong>s</Strong>t", u"boldtext xy st"},
        {"every inline name", u"1</a>2</b>3</i>4</q>5</em>6</cite>7</abbr>8</acronym>9</label>0", u"1234567890"},
        {"closing tag names are letters only", u"x</h1>y", u"x y"},
        {"opening tags leave nothing", u"a<br>b<img src=\"x.png\"/>c", u"abc"},
        {"white space folds, none at the ends", u"  lead \t\n and\r\n trail \n", u"lead and trail"},
        {"every kind of white space", u"a\u2028b\u0085c\u000Cd\u2029e", u"a b c d e"},
        {"references decode after the folding", u"a&#10;&#10;b&nbsp;c", u"a\n\nb\u00A0c"},
        {"markup written as references stays text", u"&lt;b&gt;not a tag&lt;/b&gt;", u"<b>not a tag</b>"},
        {"a reference past one unit among others", u"It&#39;s  <b>&#x1F600;</b>&#128512;&amp;",
         u"It's \U0001F600\U0001F600&"},
        {"empty", u"", u""},
    };
    // QStringView over a char16_t pointer reads up to the terminating zero; toString makes the
    // QString that convert takes.
    for (const Case& c : cases)
        EXPECT_EQ(HtmlToText::convert(QStringView(c.html).toString()), QStringView(c.text).toString()) << c.what;
}

// The conversion rewrites its text where it stands: a text the caller still holds must stay as it was.
TEST(HtmlToTextTest, LeavesTheCallersTextAsItWas)
{
    const QString html = QStringLiteral("<p>one</p>two &amp;  <b>three</b>");
    // The copy shares html's data through QString's implicit sharing, so a conversion that
    // rewrites in place must detach first; the checks below test both the argument and the
    // original.
    const QString copy = html;
    EXPECT_EQ(HtmlToText::convert(copy), QStringLiteral("one two & three"));
    EXPECT_EQ(copy, QStringLiteral("<p>one</p>two &amp;  <b>three</b>"));
    EXPECT_EQ(html, copy);
}

TEST(HtmlToTextTest, DecodesNamedReferencesAndLeavesTheRestAsItIs)
{
    // These rows fix what counts as a named reference: at least one character between & and ;, a
    // known name in its exact case, and a semicolon before any later ampersand. Output is not
    // scanned again, so "&amp;lt;" gives "&lt;". In a run of ampersands each one stays literal,
    // and only the last may begin a reference.
    const Case cases[] = {
        {"the common five", u"&lt;&gt;&amp;&quot;&apos;", u"<>&\"'"},
        {"three characters stay", u"&#;&a;", u"&#;&a;"},
        {"the longest name decodes", u"&thetasym;", u"\u03D1"},
        {"unknown names and other cases stay", u"&bogus;&AMP;&Amp;", u"&bogus;&AMP;&Amp;"},
        {"without a semicolon stays", u"&amp &lt;", u"&amp <"},
        {"the semicolon must come before the next ampersand", u"&amp&lt;", u"&amp<"},
        {"decoded once only", u"&amp;lt; &amp;amp;", u"&lt; &amp;"},
        {"a bare ampersand", u"salt & pepper", u"salt & pepper"},
        {"a run of ampersands before a reference", u"&&&amp;&&#39;", u"&&&&'"},
        {"a run of ampersands ending the text", u"a&&&", u"a&&&"},
        {"a run of ampersands before a semicolon", u"&&;&;", u"&&;&;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlToText::decodeCharacterReferences(QStringView(c.html).toString()), QStringView(c.text).toString())
            << c.what;
}

// A numeric reference is its code point, in one unit or in a surrogate pair; a number that is no character reads
// as the replacement character, whatever its length.
TEST(HtmlToTextTest, NumericReferencesBecomeTheirCharacter)
{
    // Decimal follows &#, hexadecimal follows &#x or &#X, and leading zeros never count. Zero, the
    // surrogate range D800 to DFFF and anything past 10FFFF become U+FFFD, even with more digits
    // than any integer holds. No digits, a non-digit, or a missing semicolon before the next & or
    // the end leaves the text as written.
    const Case cases[] = {
        {"decimal and hexadecimal", u"&#65;&#x42;&#X43;&#x00e9;", u"ABCé"},
        {"past one unit, in both forms", u"&#128512;&#x1F600;&#X1f600;", u"\U0001F600\U0001F600\U0001F600"},
        {"the first and the last past one unit", u"&#65536;&#x10000;&#1114111;&#x10FFFF;",
         u"\U00010000\U00010000\U0010FFFF\U0010FFFF"},
        {"the last units of one", u"&#65534;&#xFFFF;&#xFFFD;", u"\uFFFE\uFFFF\uFFFD"},
        {"zero", u"&#0;&#x0;&#0000;", u"\uFFFD\uFFFD\uFFFD"},
        {"surrogates, the first and the last", u"&#xD800;&#55296;&#xDBFF;&#xDC00;&#57343;",
         u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a pair written as two references is no character", u"&#xD83D;&#xDE00;", u"\uFFFD\uFFFD"},
        {"past the last code point", u"&#x110000;&#1114112;&#99999999999999999999999;&#xFFFFFFFFFFFFFFFFFFFF;",
         u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"leading zeros, however many", u"&#0000065;&#00000065;&#x00000000001F600;", u"AA\U0001F600"},
        {"inside words", u"a&#128512;b&#x41;c", u"a\U0001F600bAc"},
        {"no digits stay", u"&#;&#x;&#X;", u"&#;&#x;&#X;"},
        {"not digits stay", u"&#12a;&#xG1;&#-5;&#x1F60Z;", u"&#12a;&#xG1;&#-5;&#x1F60Z;"},
        {"without a semicolon stays", u"&#128512 &#x1F600", u"&#128512 &#x1F600"},
        {"an ampersand ends the digits", u"&#12&#65;&#x1F6&#x41;", u"&#12A&#x1F6A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlToText::decodeCharacterReferences(QStringView(c.html).toString()), QStringView(c.text).toString())
            << c.what;
}

TEST(HtmlToTextTest, KnowsTheWholeHtml4EntityTable)
{
    // The first and last entries of each group of the HTML 4 table, and the ones easy to get wrong.
    const struct {
        const char16_t* name;
        // A single char16_t is enough because every sampled entity decodes to one UTF-16 unit.
        char16_t unit;
    } entities[] = {
        {u"nbsp", 0xA0},     {u"iexcl", 0xA1},     {u"shy", 0xAD},      {u"Agrave", 0xC0},   {u"yuml", 0xFF},
        {u"fnof", 0x192},    {u"Alpha", 0x391},    {u"Omega", 0x3A9},   {u"alpha", 0x3B1},   {u"sigmaf", 0x3C2},
        {u"omega", 0x3C9},   {u"thetasym", 0x3D1}, {u"upsih", 0x3D2},   {u"piv", 0x3D6},     {u"bull", 0x2022},
        {u"hellip", 0x2026}, {u"prime", 0x2032},   {u"Prime", 0x2033},  {u"oline", 0x203E},  {u"frasl", 0x2044},
        {u"weierp", 0x2118}, {u"image", 0x2111},   {u"real", 0x211C},   {u"trade", 0x2122},  {u"alefsym", 0x2135},
        {u"larr", 0x2190},   {u"crarr", 0x21B5},   {u"lArr", 0x21D0},   {u"hArr", 0x21D4},   {u"forall", 0x2200},
        {u"part", 0x2202},   {u"sdot", 0x22C5},    {u"lceil", 0x2308},  {u"rfloor", 0x230B}, {u"lang", 0x2329},
        {u"rang", 0x232A},   {u"loz", 0x25CA},     {u"spades", 0x2660}, {u"diams", 0x2666},  {u"OElig", 0x152},
        {u"oelig", 0x153},   {u"Scaron", 0x160},   {u"Yuml", 0x178},    {u"circ", 0x2C6},    {u"tilde", 0x2DC},
        {u"ensp", 0x2002},   {u"thinsp", 0x2009},  {u"zwnj", 0x200C},   {u"zwj", 0x200D},    {u"lrm", 0x200E},
        {u"rlm", 0x200F},    {u"ndash", 0x2013},   {u"bdquo", 0x201E},  {u"dagger", 0x2020}, {u"Dagger", 0x2021},
        {u"permil", 0x2030}, {u"lsaquo", 0x2039},  {u"rsaquo", 0x203A}, {u"euro", 0x20AC},   {u"apos", 0x27},
    };
    for (const auto& e : entities) {
        // Builds "&name;" for each entry and expects exactly that one unit back.
        const QString reference = QStringLiteral("&") + QStringView(e.name).toString() + QStringLiteral(";");
        EXPECT_EQ(HtmlToText::decodeCharacterReferences(reference), QString(QChar(e.unit))) << reference.toStdString();
    }
}

}
