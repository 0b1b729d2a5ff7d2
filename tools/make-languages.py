#!/usr/bin/env python3
"""Writes resources/Languages.plist, resources/GoogleTranslateAPILang.map and the language names of
resources/en.lproj/Dragoman.strings from the table below.

Columns: catalogue code | core name (one word, or one of the names the simple-name rule knows) |
English display name | native name | translation-service code ('-' when the core name's simple name
is served by another row) | dictation code (BCP-47, '-' for none) | espeak-ng voice ('-' for none) |
English text of the core name ('=' for the core name itself).
"""
import os
import plistlib
import sys

ROWS = """
af_ZA|Afrikaans|Afrikaans|Afrikaans|af|af-ZA|af|=
sq_AL|Albanian|Albanian|Shqip|sq|sq-AL|sq|=
am_ET|Amharic|Amharic|አማርኛ|am|am-ET|am|=
ar_SA|Arabic|Arabic|العربية|ar|ar-SA|ar|=
hy_AM|Armenian|Armenian|Հայերեն|hy|hy-AM|hy|=
as_IN|Assamese|Assamese|অসমীয়া|as|-|as|=
ay|Aymara|Aymara|Aymar aru|ay|-|-|=
az_AZ|Azerbaijani|Azerbaijani|Azərbaycan dili|az|az-AZ|az|=
bm|Bambara|Bambara|Bamanankan|bm|-|-|=
eu_ES|Basque|Basque|Euskara|eu|eu-ES|eu|=
be_BY|Belarusian|Belarusian|Беларуская|be|-|be|=
bn_BD|Bengali|Bengali|বাংলা|bn|bn-BD|bn|=
bho|Bhojpuri|Bhojpuri|भोजपुरी|bho|-|-|=
bs_BA|Bosnian|Bosnian|Bosanski|bs|bs-BA|bs|=
bg_BG|Bulgarian|Bulgarian|Български|bg|bg-BG|bg|=
my_MM|Burmese|Burmese|မြန်မာ|my|my-MM|my|Myanmar (Burmese)
ca_ES|Catalan|Catalan|Català|ca|ca-ES|ca|=
ceb|Cebuano|Cebuano|Cebuano|ceb|-|-|=
zh_HK|Cantonese|Cantonese|粵語|-|yue-Hant-HK|yue|=
cn_MA|Chinese|Chinese (Mandarin, simplified)|普通话|zh-CN|cmn-Hans-CN|cmn|Chinese (simplified)
zh_TW|Chinese (traditional)|Chinese (traditional)|中文 (繁體)|zh-TW|cmn-Hant-TW|cmn|=
co|Corsican|Corsican|Corsu|co|-|-|=
hr_HR|Croatian|Croatian|Hrvatski|hr|hr-HR|hr|=
cs_CZ|Czech|Czech|Čeština|cs|cs-CZ|cs|=
da_DK|Danish|Danish|Dansk|da|da-DK|da|=
dv|Dhivehi|Dhivehi|ދިވެހި|dv|-|-|=
doi|Dogri|Dogri|डोगरी|doi|-|-|=
nl_NL|Dutch|Dutch|Nederlands|nl|nl-NL|nl|=
en_US|English|English (US)|English (US)|en|en-US|en-us|=
en_GB|English|English (UK)|English (UK)|-|en-GB|en-gb|=
en_AU|English|English (Australia)|English (Australia)|-|en-AU|en-gb|=
eo|Esperanto|Esperanto|Esperanto|eo|-|eo|=
et_EE|Estonian|Estonian|Eesti|et|et-EE|et|=
ee|Ewe|Ewe|Eʋegbe|ee|-|-|=
fil_PH|Filipino|Filipino|Filipino|tl|fil-PH|-|Filipino (Tagalog)
fi_FI|Finnish|Finnish|Suomi|fi|fi-FI|fi|=
fr_FR|French|French|Français|fr|fr-FR|fr-fr|=
fy|Frisian|Frisian|Frysk|fy|-|-|=
gl_ES|Galician|Galician|Galego|gl|gl-ES|-|=
ka_GE|Georgian|Georgian|ქართული|ka|ka-GE|ka|=
de_DE|German|German|Deutsch|de|de-DE|de|=
el_GR|Greek|Greek|Ελληνικά|el|el-GR|el|=
gn|Guarani|Guarani|Avañe'ẽ|gn|-|gn|=
gu_IN|Gujarati|Gujarati|ગુજરાતી|gu|gu-IN|gu|=
ht|Haitian Creole|Haitian Creole|Kreyòl ayisyen|ht|-|ht|=
ha|Hausa|Hausa|Hausa|ha|-|-|=
haw|Hawaiian|Hawaiian|ʻŌlelo Hawaiʻi|haw|-|haw|=
he_IL|Hebrew|Hebrew|עברית|iw|iw-IL|he|=
hi_IN|Hindi|Hindi|हिन्दी|hi|hi-IN|hi|=
hmn|Hmong|Hmong|Hmoob|hmn|-|-|=
hu_HU|Hungarian|Hungarian|Magyar|hu|hu-HU|hu|=
is_IS|Icelandic|Icelandic|Íslenska|is|is-IS|is|=
ig|Igbo|Igbo|Asụsụ Igbo|ig|-|-|=
ilo|Ilocano|Ilocano|Ilokano|ilo|-|-|=
id_ID|Indonesian|Indonesian|Bahasa Indonesia|id|id-ID|id|=
ga_IE|Irish|Irish|Gaeilge|ga|-|ga|=
it_IT|Italian|Italian|Italiano|it|it-IT|it|=
ja_JP|Japanese|Japanese|日本語|ja|ja-JP|ja|=
jv_ID|Javanese|Javanese|Basa Jawa|jw|jv-ID|-|=
kn_IN|Kannada|Kannada|ಕನ್ನಡ|kn|kn-IN|kn|=
kk_KZ|Kazakh|Kazakh|Қазақ тілі|kk|kk-KZ|kk|=
km_KH|Khmer|Khmer|ខ្មែរ|km|km-KH|-|=
rw_RW|Kinyarwanda|Kinyarwanda|Ikinyarwanda|rw|rw-RW|-|=
gom|Konkani|Konkani|कोंकणी|gom|-|kok|=
ko_KR|Korean|Korean|한국어|ko|ko-KR|ko|=
kri|Krio|Krio|Krio|kri|-|-|=
ku|Kurmanji|Kurdish (Kurmanji)|Kurdî|ku|-|ku|Kurdish (Kurmanji)
ckb|Sorani|Kurdish (Sorani)|کوردی|ckb|-|-|Kurdish (Sorani)
ky_KG|Kyrgyz|Kyrgyz|Кыргызча|ky|-|ky|=
lo_LA|Lao|Lao|ລາວ|lo|lo-LA|-|=
la|Latin|Latin|Latina|la|-|la|=
lv_LV|Latvian|Latvian|Latviešu|lv|lv-LV|lv|=
ln|Lingala|Lingala|Lingála|ln|-|-|=
lt_LT|Lithuanian|Lithuanian|Lietuvių|lt|lt-LT|lt|=
lg|Luganda|Luganda|Luganda|lg|-|-|=
lb_LU|Luxembourgish|Luxembourgish|Lëtzebuergesch|lb|-|lb|=
mk_MK|Macedonian|Macedonian|Македонски|mk|mk-MK|mk|=
mai|Maithili|Maithili|मैथिली|mai|-|-|=
mg|Malagasy|Malagasy|Malagasy|mg|-|-|=
ms_MY|Malay|Malay|Bahasa Melayu|ms|ms-MY|ms|=
ml_IN|Malayalam|Malayalam|മലയാളം|ml|ml-IN|ml|=
mt_MT|Maltese|Maltese|Malti|mt|-|mt|=
mi_NZ|Maori|Maori|Māori|mi|-|mi|=
mr_IN|Marathi|Marathi|मराठी|mr|mr-IN|mr|=
mni|Meitei|Meiteilon (Manipuri)|ꯃꯩꯇꯩꯂꯣꯟ|mni-Mtei|-|-|Meiteilon (Manipuri)
lus|Mizo|Mizo|Mizo ṭawng|lus|-|-|=
mn_MN|Mongolian|Mongolian|Монгол|mn|mn-MN|-|=
ne_NP|Nepali|Nepali|नेपाली|ne|ne-NP|ne|=
no_NO|Norwegian|Norwegian|Norsk|no|no-NO|nb|=
ny|Chichewa|Chichewa (Nyanja)|Chichewa|ny|-|-|Chichewa (Nyanja)
or_IN|Odia|Odia (Oriya)|ଓଡ଼ିଆ|or|-|or|Odia (Oriya)
om|Oromo|Oromo|Afaan Oromoo|om|-|om|=
ps_AF|Pashto|Pashto|پښتو|ps|-|-|=
fa_IR|Persian|Persian|فارسی|fa|fa-IR|fa|=
pl_PL|Polish|Polish|Polski|pl|pl-PL|pl|=
pt_BR|Portuguese|Portuguese (Brazil)|Português (Brasil)|pt|pt-BR|pt-br|=
pt_PT|Portuguese|Portuguese (Portugal)|Português (Portugal)|-|pt-PT|pt|=
pa_IN|Punjabi|Punjabi|ਪੰਜਾਬੀ|pa|pa-Guru-IN|pa|=
qu|Quechua|Quechua|Runasimi|qu|-|qu|=
ro_RO|Romanian|Romanian|Română|ro|ro-RO|ro|=
ru_RU|Russian|Russian|Русский|ru|ru-RU|ru|=
sm|Samoan|Samoan|Gagana Sāmoa|sm|-|-|=
sa|Sanskrit|Sanskrit|संस्कृतम्|sa|-|-|=
gd|Gaelic|Scots Gaelic|Gàidhlig|gd|-|gd|Scots Gaelic
nso|Sepedi|Sepedi|Sesotho sa Leboa|nso|-|-|=
sr_RS|Serbian|Serbian|Српски|sr|sr-RS|sr|=
st_ZA|Sesotho|Sesotho|Sesotho|st|st-ZA|-|=
sn|Shona|Shona|chiShona|sn|-|-|=
sd|Sindhi|Sindhi|سنڌي|sd|-|sd|=
si_LK|Sinhala|Sinhala|සිංහල|si|si-LK|si|=
sk_SK|Slovak|Slovak|Slovenčina|sk|sk-SK|sk|=
sl_SI|Slovenian|Slovenian|Slovenščina|sl|sl-SI|sl|=
so|Somali|Somali|Soomaali|so|-|-|=
es_ES|Spanish|Spanish (Spain)|Español (España)|es|es-ES|es|=
es_MX|Spanish|Spanish (Mexico)|Español (México)|-|es-MX|es-419|=
su_ID|Sundanese|Sundanese|Basa Sunda|su|su-ID|-|=
sw_TZ|Swahili|Swahili|Kiswahili|sw|sw-TZ|sw|=
sv_SE|Swedish|Swedish|Svenska|sv|sv-SE|sv|=
tg|Tajik|Tajik|Тоҷикӣ|tg|-|-|=
ta_IN|Tamil|Tamil|தமிழ்|ta|ta-IN|ta|=
tt|Tatar|Tatar|Татарча|tt|-|tt|=
te_IN|Telugu|Telugu|తెలుగు|te|te-IN|te|=
th_TH|Thai|Thai|ไทย|th|th-TH|th|=
ti|Tigrinya|Tigrinya|ትግርኛ|ti|-|-|=
ts_ZA|Tsonga|Tsonga|Xitsonga|ts|ts-ZA|-|=
tr_TR|Turkish|Turkish|Türkçe|tr|tr-TR|tr|=
tk|Turkmen|Turkmen|Türkmençe|tk|-|tk|=
ak|Twi|Twi (Akan)|Twi|ak|-|-|Twi (Akan)
uk_UA|Ukrainian|Ukrainian|Українська|uk|uk-UA|uk|=
ur_PK|Urdu|Urdu|اردو|ur|ur-PK|ur|=
ug|Uyghur|Uyghur|ئۇيغۇرچە|ug|-|ug|=
uz_UZ|Uzbek|Uzbek|Oʻzbekcha|uz|uz-UZ|uz|=
vi_VN|Vietnamese|Vietnamese|Tiếng Việt|vi|vi-VN|vi|=
cy_GB|Welsh|Welsh|Cymraeg|cy|-|cy|=
xh_ZA|Xhosa|Xhosa|isiXhosa|xh|xh-ZA|-|=
yi|Yiddish|Yiddish|ייִדיש|yi|-|-|=
yo|Yoruba|Yoruba|Yorùbá|yo|-|-|=
zu_ZA|Zulu|Zulu|isiZulu|zu|zu-ZA|-|=
"""

SPECIAL_SIMPLE = {"Cantonese": "CHINESE_TRADITIONAL", "Chinese (traditional)": "CHINESE_TRADITIONAL",
                  "Chinese": "CHINESE_SIMPLIFIED", "Haitian Creole": "HAITIAN_CREOLE"}


def simple_name(core):
    return SPECIAL_SIMPLE.get(core, core.upper())


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    voices = None
    if len(sys.argv) > 1:  # optional: the output of `espeak-ng --voices`, to check the voice column
        with open(sys.argv[1], encoding="utf-8") as f:
            voices = {line.split()[1] for line in f.readlines()[1:] if line.strip()}
    catalogue, codes, strings = [], {}, {}
    for line in ROWS.strip().splitlines():
        code, core, name, native, service, asr, tts, english = line.split("|")
        if voices is not None and tts != "-" and tts not in voices:
            sys.exit(f"espeak-ng has no voice {tts} for {code}")
        catalogue.append({"code": code, "ASRCode": "" if asr == "-" else asr, "TTSCode": "" if tts == "-" else tts,
                          "name": name, "nativeName": native, "coreName": core, "Translator": True})
        simple = simple_name(core)
        if " " in simple:
            sys.exit(f"simple name of {core} holds a blank")
        if service != "-":
            codes.setdefault(simple, service)
        strings[core] = core if english == "=" else english
        strings.setdefault(name, name)
    missing = {simple_name(e["coreName"]) for e in catalogue} - codes.keys()
    if missing:
        sys.exit(f"no service code for {sorted(missing)}")
    with open(os.path.join(root, "Languages.plist"), "wb") as f:
        plistlib.dump(catalogue, f, sort_keys=False)
    with open(os.path.join(root, "GoogleTranslateAPILang.map"), "w", encoding="utf-8") as f:
        for simple in sorted(codes):
            f.write(f"{simple} {codes[simple]}\n")
    table_path = os.path.join(root, "en.lproj", "Dragoman.strings")
    with open(table_path, "rb") as f:
        table = plistlib.load(f)
    table.update(strings)
    with open(table_path, "wb") as f:
        plistlib.dump(table, f)
    print(f"{len(catalogue)} languages, {len(codes)} service codes")


if __name__ == "__main__":
    main()
