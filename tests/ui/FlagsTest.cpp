// Every catalogue code shows the flag of its language's country.
#include "ScreenFixture.h"

#include "config/KLConfigurator.h"
#include "model/KLLanguage.h"
#include "model/KLLinguist.h"
#include "platform/ui/Images.h"

#include <QFile>
#include <QRegularExpression>
#include <map>

namespace {

// The flag each code shows, by the flag's country (flag-icons names): the code's region where that is a country
// of the language, else the language's own country.
const std::map<QString, QString>& flagOfCode()
{
    // Built once on the first call; the test below requires exactly one entry per catalogue code,
    // so a language added to the catalogue needs its entry here. Keys without a region, such as
    // "ay", take the language's country ("bo"), while "en_GB" takes its region, "gb".
    static const std::map<QString, QString> table{
        {"af_ZA", "za"}, {"sq_AL", "al"},    {"am_ET", "et"}, {"ar_SA", "sa"},     {"hy_AM", "am"},
        {"as_IN", "in"}, {"ay", "bo"},       {"az_AZ", "az"}, {"bm", "ml"},        {"eu_ES", "es-pv"},
        {"be_BY", "by"}, {"bn_BD", "bd"},    {"bho", "in"},   {"bs_BA", "ba"},     {"bg_BG", "bg"},
        {"my_MM", "mm"}, {"ca_ES", "es-ct"}, {"ceb", "ph"},   {"zh_HK", "hk"},     {"cn_MA", "cn"},
        {"zh_TW", "tw"}, {"co", "fr"},       {"hr_HR", "hr"}, {"cs_CZ", "cz"},     {"da_DK", "dk"},
        {"dv", "mv"},    {"doi", "in"},      {"nl_NL", "nl"}, {"en_US", "us"},     {"en_GB", "gb"},
        {"en_AU", "au"}, {"eo", "eu"},       {"et_EE", "ee"}, {"ee", "gh"},        {"fil_PH", "ph"},
        {"fi_FI", "fi"}, {"fr_FR", "fr"},    {"fy", "nl"},    {"gl_ES", "es-ga"},  {"ka_GE", "ge"},
        {"de_DE", "de"}, {"el_GR", "gr"},    {"gn", "py"},    {"gu_IN", "in"},     {"ht", "ht"},
        {"ha", "ng"},    {"haw", "us"},      {"he_IL", "il"}, {"hi_IN", "in"},     {"hmn", "la"},
        {"hu_HU", "hu"}, {"is_IS", "is"},    {"ig", "ng"},    {"ilo", "ph"},       {"id_ID", "id"},
        {"ga_IE", "ie"}, {"it_IT", "it"},    {"ja_JP", "jp"}, {"jv_ID", "id"},     {"kn_IN", "in"},
        {"kk_KZ", "kz"}, {"km_KH", "kh"},    {"rw_RW", "rw"}, {"gom", "in"},       {"ko_KR", "kr"},
        {"kri", "sl"},   {"ku", "iq"},       {"ckb", "iq"},   {"ky_KG", "kg"},     {"lo_LA", "la"},
        {"la", "va"},    {"lv_LV", "lv"},    {"ln", "cd"},    {"lt_LT", "lt"},     {"lg", "ug"},
        {"lb_LU", "lu"}, {"mk_MK", "mk"},    {"mai", "in"},   {"mg", "mg"},        {"ms_MY", "my"},
        {"ml_IN", "in"}, {"mt_MT", "mt"},    {"mi_NZ", "nz"}, {"mr_IN", "in"},     {"mni", "in"},
        {"lus", "in"},   {"mn_MN", "mn"},    {"ne_NP", "np"}, {"no_NO", "no"},     {"ny", "mw"},
        {"or_IN", "in"}, {"om", "et"},       {"ps_AF", "af"}, {"fa_IR", "ir"},     {"pl_PL", "pl"},
        {"pt_BR", "br"}, {"pt_PT", "pt"},    {"pa_IN", "in"}, {"qu", "pe"},        {"ro_RO", "ro"},
        {"ru_RU", "ru"}, {"sm", "ws"},       {"sa", "in"},    {"gd", "gb-sct"},    {"nso", "za"},
        {"sr_RS", "rs"}, {"st_ZA", "za"},    {"sn", "zw"},    {"sd", "pk"},        {"si_LK", "lk"},
        {"sk_SK", "sk"}, {"sl_SI", "si"},    {"so", "so"},    {"es_ES", "es"},     {"es_MX", "mx"},
        {"su_ID", "id"}, {"sw_TZ", "tz"},    {"sv_SE", "se"}, {"tg", "tj"},        {"ta_IN", "in"},
        {"tt", "ru"},    {"te_IN", "in"},    {"th_TH", "th"}, {"ti", "er"},        {"ts_ZA", "za"},
        {"tr_TR", "tr"}, {"tk", "tm"},       {"ak", "gh"},    {"uk_UA", "ua"},     {"ur_PK", "pk"},
        {"ug", "cn"},    {"uz_UZ", "uz"},    {"vi_VN", "vn"}, {"cy_GB", "gb-wls"}, {"xh_ZA", "za"},
        {"yi", "il"},    {"yo", "ng"},       {"zu_ZA", "za"},
    };
    // The table is a function-local static, so the returned reference stays valid for the whole
    // run.
    return table;
}

// The country of a flag file, from the id its drawing carries.
QString flagCountry(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty string, which then fails the comparison instead
    // of stopping the test.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Compiled once; the class [a-z-] keeps subdivision ids such as "es-ct" or "gb-sct" whole
    // rather than stopping at the hyphen.
    static const QRegularExpression id(QStringLiteral("id=\"flag-icons-([a-z-]+)\""));
    // Only the first 4096 bytes are searched, so the id must appear that early in the drawing;
    // with no match, captured(1) is empty.
    return id.match(QString::fromUtf8(file.read(4096))).captured(1);
}

TEST_F(ScreenTest, EveryCatalogueCodeShowsTheFlagOfItsLanguagesCountry)
{
    // DM's prefix is used because only DM's images ship.
    useEdition(QStringLiteral("DM"));
    // The image name is this prefix followed by the code, so "de_DE" is looked up as prefix +
    // "de_DE".
    const QString prefix = KLConfigurator::sharedInstance()->valueForKey(QStringLiteral("ProjectPrefix"));
    const QList<KLLanguage*> catalogue = KLLinguist::sharedInstance()->languages();
    // Together with the lookup below, equal sizes leave no table entry unchecked, unless the
    // catalogue repeats a code.
    ASSERT_EQ(catalogue.size(), qsizetype(flagOfCode().size()));
    for (const KLLanguage* language : catalogue) {
        SCOPED_TRACE(language->code().toStdString());
        const auto expected = flagOfCode().find(language->code());
        // Stops at the first code the table lacks, so the end iterator is never dereferenced.
        ASSERT_NE(expected, flagOfCode().end());
        // Compares the country id read from the drawing with the table's, so a flag file that is
        // present but shows the wrong country also fails.
        EXPECT_EQ(flagCountry(Images::path(prefix + language->code())), expected->second);
    }
}

}
