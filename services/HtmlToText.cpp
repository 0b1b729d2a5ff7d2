#include "services/HtmlToText.h"

#include "platform/LoneSurrogates.h"

#include <QHash>
#include <QStringView>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {
struct Entity {
    const char16_t* name;
    char16_t unit;
};

// The named character entities of HTML 4, with apos.
constexpr Entity kEntities[] = {
    {u"quot", 0x0022},   {u"amp", 0x0026},    {u"apos", 0x0027},    {u"lt", 0x003C},       {u"gt", 0x003E},
    {u"nbsp", 0x00A0},   {u"iexcl", 0x00A1},  {u"cent", 0x00A2},    {u"pound", 0x00A3},    {u"curren", 0x00A4},
    {u"yen", 0x00A5},    {u"brvbar", 0x00A6}, {u"sect", 0x00A7},    {u"uml", 0x00A8},      {u"copy", 0x00A9},
    {u"ordf", 0x00AA},   {u"laquo", 0x00AB},  {u"not", 0x00AC},     {u"shy", 0x00AD},      {u"reg", 0x00AE},
    {u"macr", 0x00AF},   {u"deg", 0x00B0},    {u"plusmn", 0x00B1},  {u"sup2", 0x00B2},     {u"sup3", 0x00B3},
    {u"acute", 0x00B4},  {u"micro", 0x00B5},  {u"para", 0x00B6},    {u"middot", 0x00B7},   {u"cedil", 0x00B8},
    {u"sup1", 0x00B9},   {u"ordm", 0x00BA},   {u"raquo", 0x00BB},   {u"frac14", 0x00BC},   {u"frac12", 0x00BD},
    {u"frac34", 0x00BE}, {u"iquest", 0x00BF}, {u"Agrave", 0x00C0},  {u"Aacute", 0x00C1},   {u"Acirc", 0x00C2},
    {u"Atilde", 0x00C3}, {u"Auml", 0x00C4},   {u"Aring", 0x00C5},   {u"AElig", 0x00C6},    {u"Ccedil", 0x00C7},
    {u"Egrave", 0x00C8}, {u"Eacute", 0x00C9}, {u"Ecirc", 0x00CA},   {u"Euml", 0x00CB},     {u"Igrave", 0x00CC},
    {u"Iacute", 0x00CD}, {u"Icirc", 0x00CE},  {u"Iuml", 0x00CF},    {u"ETH", 0x00D0},      {u"Ntilde", 0x00D1},
    {u"Ograve", 0x00D2}, {u"Oacute", 0x00D3}, {u"Ocirc", 0x00D4},   {u"Otilde", 0x00D5},   {u"Ouml", 0x00D6},
    {u"times", 0x00D7},  {u"Oslash", 0x00D8}, {u"Ugrave", 0x00D9},  {u"Uacute", 0x00DA},   {u"Ucirc", 0x00DB},
    {u"Uuml", 0x00DC},   {u"Yacute", 0x00DD}, {u"THORN", 0x00DE},   {u"szlig", 0x00DF},    {u"agrave", 0x00E0},
    {u"aacute", 0x00E1}, {u"acirc", 0x00E2},  {u"atilde", 0x00E3},  {u"auml", 0x00E4},     {u"aring", 0x00E5},
    {u"aelig", 0x00E6},  {u"ccedil", 0x00E7}, {u"egrave", 0x00E8},  {u"eacute", 0x00E9},   {u"ecirc", 0x00EA},
    {u"euml", 0x00EB},   {u"igrave", 0x00EC}, {u"iacute", 0x00ED},  {u"icirc", 0x00EE},    {u"iuml", 0x00EF},
    {u"eth", 0x00F0},    {u"ntilde", 0x00F1}, {u"ograve", 0x00F2},  {u"oacute", 0x00F3},   {u"ocirc", 0x00F4},
    {u"otilde", 0x00F5}, {u"ouml", 0x00F6},   {u"divide", 0x00F7},  {u"oslash", 0x00F8},   {u"ugrave", 0x00F9},
    {u"uacute", 0x00FA}, {u"ucirc", 0x00FB},  {u"uuml", 0x00FC},    {u"yacute", 0x00FD},   {u"thorn", 0x00FE},
    {u"yuml", 0x00FF},   {u"OElig", 0x0152},  {u"oelig", 0x0153},   {u"Scaron", 0x0160},   {u"scaron", 0x0161},
    {u"Yuml", 0x0178},   {u"fnof", 0x0192},   {u"circ", 0x02C6},    {u"tilde", 0x02DC},    {u"Alpha", 0x0391},
    {u"Beta", 0x0392},   {u"Gamma", 0x0393},  {u"Delta", 0x0394},   {u"Epsilon", 0x0395},  {u"Zeta", 0x0396},
    {u"Eta", 0x0397},    {u"Theta", 0x0398},  {u"Iota", 0x0399},    {u"Kappa", 0x039A},    {u"Lambda", 0x039B},
    {u"Mu", 0x039C},     {u"Nu", 0x039D},     {u"Xi", 0x039E},      {u"Omicron", 0x039F},  {u"Pi", 0x03A0},
    {u"Rho", 0x03A1},    {u"Sigma", 0x03A3},  {u"Tau", 0x03A4},     {u"Upsilon", 0x03A5},  {u"Phi", 0x03A6},
    {u"Chi", 0x03A7},    {u"Psi", 0x03A8},    {u"Omega", 0x03A9},   {u"alpha", 0x03B1},    {u"beta", 0x03B2},
    {u"gamma", 0x03B3},  {u"delta", 0x03B4},  {u"epsilon", 0x03B5}, {u"zeta", 0x03B6},     {u"eta", 0x03B7},
    {u"theta", 0x03B8},  {u"iota", 0x03B9},   {u"kappa", 0x03BA},   {u"lambda", 0x03BB},   {u"mu", 0x03BC},
    {u"nu", 0x03BD},     {u"xi", 0x03BE},     {u"omicron", 0x03BF}, {u"pi", 0x03C0},       {u"rho", 0x03C1},
    {u"sigmaf", 0x03C2}, {u"sigma", 0x03C3},  {u"tau", 0x03C4},     {u"upsilon", 0x03C5},  {u"phi", 0x03C6},
    {u"chi", 0x03C7},    {u"psi", 0x03C8},    {u"omega", 0x03C9},   {u"thetasym", 0x03D1}, {u"upsih", 0x03D2},
    {u"piv", 0x03D6},    {u"ensp", 0x2002},   {u"emsp", 0x2003},    {u"thinsp", 0x2009},   {u"zwnj", 0x200C},
    {u"zwj", 0x200D},    {u"lrm", 0x200E},    {u"rlm", 0x200F},     {u"ndash", 0x2013},    {u"mdash", 0x2014},
    {u"lsquo", 0x2018},  {u"rsquo", 0x2019},  {u"sbquo", 0x201A},   {u"ldquo", 0x201C},    {u"rdquo", 0x201D},
    {u"bdquo", 0x201E},  {u"dagger", 0x2020}, {u"Dagger", 0x2021},  {u"bull", 0x2022},     {u"hellip", 0x2026},
    {u"permil", 0x2030}, {u"prime", 0x2032},  {u"Prime", 0x2033},   {u"lsaquo", 0x2039},   {u"rsaquo", 0x203A},
    {u"oline", 0x203E},  {u"frasl", 0x2044},  {u"euro", 0x20AC},    {u"image", 0x2111},    {u"weierp", 0x2118},
    {u"real", 0x211C},   {u"trade", 0x2122},  {u"alefsym", 0x2135}, {u"larr", 0x2190},     {u"uarr", 0x2191},
    {u"rarr", 0x2192},   {u"darr", 0x2193},   {u"harr", 0x2194},    {u"crarr", 0x21B5},    {u"lArr", 0x21D0},
    {u"uArr", 0x21D1},   {u"rArr", 0x21D2},   {u"dArr", 0x21D3},    {u"hArr", 0x21D4},     {u"forall", 0x2200},
    {u"part", 0x2202},   {u"exist", 0x2203},  {u"empty", 0x2205},   {u"nabla", 0x2207},    {u"isin", 0x2208},
    {u"notin", 0x2209},  {u"ni", 0x220B},     {u"prod", 0x220F},    {u"sum", 0x2211},      {u"minus", 0x2212},
    {u"lowast", 0x2217}, {u"radic", 0x221A},  {u"prop", 0x221D},    {u"infin", 0x221E},    {u"ang", 0x2220},
    {u"and", 0x2227},    {u"or", 0x2228},     {u"cap", 0x2229},     {u"cup", 0x222A},      {u"int", 0x222B},
    {u"there4", 0x2234}, {u"sim", 0x223C},    {u"cong", 0x2245},    {u"asymp", 0x2248},    {u"ne", 0x2260},
    {u"equiv", 0x2261},  {u"le", 0x2264},     {u"ge", 0x2265},      {u"sub", 0x2282},      {u"sup", 0x2283},
    {u"nsub", 0x2284},   {u"sube", 0x2286},   {u"supe", 0x2287},    {u"oplus", 0x2295},    {u"otimes", 0x2297},
    {u"perp", 0x22A5},   {u"sdot", 0x22C5},   {u"lceil", 0x2308},   {u"rceil", 0x2309},    {u"lfloor", 0x230A},
    {u"rfloor", 0x230B}, {u"lang", 0x2329},   {u"rang", 0x232A},    {u"loz", 0x25CA},      {u"spades", 0x2660},
    {u"clubs", 0x2663},  {u"hearts", 0x2665}, {u"diams", 0x2666}};

const QHash<QStringView, char16_t>& entityTable()
{
    static const QHash<QStringView, char16_t> table = [] {
        QHash<QStringView, char16_t> t;
        for (const Entity& e : kEntities)
            t.insert(QStringView(e.name), e.unit);
        return t;
    }();
    return table;
}

// The longest named reference, "&" and ";" included ("&thetasym;"). Numeric references take any number of digits.
constexpr qsizetype kLongestNamedReference = 10;
// One past the last code point: what a number too large for any character reads as.
constexpr char32_t kPastLastCodePoint = 0x110000;

bool isWhiteSpace(QChar c)
{
    // Printable ASCII first: nearly every character of a reply.
    if (c.unicode() > u' ' && c.unicode() < 0x0085)
        return false;
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case 0x0085:
    case 0x000C:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Closing these leaves the words on either side joined, as they sit inside one line of text.
bool isInlineTag(QStringView name)
{
    static const QStringView inlineTags[] = {u"a",      u"b",    u"i",    u"q",       u"span", u"em",
                                             u"strong", u"cite", u"abbr", u"acronym", u"label"};
    for (QStringView tag : inlineTags)
        if (name.compare(tag, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The unit a named reference ("&amp;", "&apos;") stands for, or 0 when it is none.
char16_t namedReferenceUnit(QStringView reference)
{
    if (reference.size() < 4 || reference.size() > kLongestNamedReference)
        return 0;
    return entityTable().value(reference.mid(1, reference.size() - 2), 0);
}

// The character of the numeric reference that starts at text[amp] with "&#" ("&#128512;", "&#x1F600;"): 0 when
// no reference stands there, U+FFFD when its number is no character (0, a surrogate, past U+10FFFF). `end` is
// set to where the scan stopped: the reference's semicolon, or the first character that cannot go on with one.
char32_t numericReference(const QChar* text, qsizetype amp, qsizetype n, qsizetype& end)
{
    qsizetype i = amp + 2;
    int base = 10;
    if (i < n && (text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    }
    const qsizetype digits = i;
    char32_t value = 0;
    // Capped as it grows: leading zeros and long numbers cost one step per digit and never overflow.
    for (int digit; i < n && (digit = digitValue(text[i], base)) >= 0; ++i)
        value = std::min<char32_t>(value * base + char32_t(digit), kPastLastCodePoint);
    end = i;
    if (i == digits || i == n || text[i] != u';')
        return 0;
    if (value == 0 || value >= kPastLastCodePoint || QChar::isSurrogate(value))
        return QChar::ReplacementCharacter;
    return value;
}

// Where the run of "&" that starts at `from` ends, four characters at a time: a reply may be made of nothing else.
qsizetype endOfAmpersands(const QChar* text, qsizetype from, qsizetype n)
{
    constexpr quint64 fourAmpersands = 0x0026002600260026ULL;
    for (quint64 four = 0; from + 4 <= n; from += 4) {
        std::memcpy(&four, text + from, sizeof four);
        if (four != fourAmpersands)
            break;
    }
    while (from < n && text[from] == u'&')
        ++from;
    return from;
}

// Decodes the references of text[0, n) in place and gives the decoded length: the output never outruns the input,
// as a reference of four units or more becomes one unit, and one of eight or more ("&#65536;") at most two.
qsizetype decodeInPlace(QChar* text, qsizetype n)
{
    const QStringView in(text, n);
    qsizetype amp = in.indexOf(u'&');
    if (amp < 0)
        return n;
    QChar* out = text + amp;
    qsizetype copied = amp; // in[copied, amp) is still to be moved down to out
    auto move = [&out, text](qsizetype from, qsizetype to) {
        if (out != text + from)
            std::copy(text + from, text + to, out);
        out += to - from;
    };
    while (amp >= 0) {
        // A reference holds no other ampersand, so of a run of them only the last can start one.
        amp = endOfAmpersands(text, amp, n) - 1;
        // A named reference ends at the first semicolon before the next ampersand, and only within the longest
        // name's reach; a numeric one at the semicolon after its digits. Each character is looked at once, so a
        // text of "&" or of digits costs no more than plain text.
        qsizetype end = amp + 1;
        char32_t character = 0;
        if (end < n && text[end] == u'#') {
            character = numericReference(text, amp, n, end);
        } else {
            const qsizetype reach = std::min(n, amp + kLongestNamedReference);
            while (end < reach && text[end] != u';' && text[end] != u'&')
                ++end;
            if (end < reach && text[end] == u';')
                character = namedReferenceUnit(in.sliced(amp, end - amp + 1));
        }
        if (character) {
            move(copied, amp);
            if (QChar::requiresSurrogates(character)) {
                *out++ = QChar(QChar::highSurrogate(character));
                *out++ = QChar(QChar::lowSurrogate(character));
            } else {
                *out++ = QChar(char16_t(character));
            }
            copied = end + 1;
            amp = in.indexOf(u'&', copied);
            continue;
        }
        amp = end < n && text[end] == u'&' ? end : in.indexOf(u'&', end);
    }
    move(copied, n);
    return out - text;
}
}

namespace HtmlToText {

QString decodeCharacterReferences(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString result = text;
    result.truncate(decodeInPlace(result.data(), result.size()));
    return result;
}

QString convert(QString html)
{
    // Before the tags go: a lone half on each side of a tag must not come out as a pair.
    html = LoneSurrogates::replace(std::move(html));
    const qsizetype n = html.size();
    if (n == 0)
        return html;
    // Rewritten where it stands (the output never outruns the input), so a long reply takes no second buffer.
    QChar* const begin = html.data();
    const QChar* const in = begin;
    QChar* out = begin;
    qsizetype i = 0;
    while (i < n) {
        // Copied as scanned: most runs are words of a few characters, shorter than a call to copy them costs.
        while (i < n && in[i] != u'<' && !isWhiteSpace(in[i]))
            *out++ = in[i++];
        if (i >= n)
            break;
        if (in[i] == u'<') {
            ++i;
            if (QStringView(html).sliced(i).startsWith(u"!--")) {
                const qsizetype end = html.indexOf(u"-->", i + 3);
                i = end < 0 ? n : end + 3;
                continue;
            }
            bool leavesSpace = false;
            if (i < n && in[i] == u'/') {
                const qsizetype nameStart = ++i;
                while (i < n && isAsciiLetter(in[i]))
                    ++i;
                leavesSpace = !isInlineTag(QStringView(html).sliced(nameStart, i - nameStart));
            }
            const qsizetype end = html.indexOf(u'>', i);
            i = end < 0 ? n : end + 1;
            if (leavesSpace && out != begin && i < n)
                *out++ = u' ';
        } else {
            while (i < n && isWhiteSpace(in[i]))
                ++i;
            if (out != begin && i < n)
                *out++ = u' ';
        }
    }
    // One buffer for both passes: the references are decoded where the first pass left the text.
    html.truncate(decodeInPlace(begin, out - begin));
    return html;
}

}
