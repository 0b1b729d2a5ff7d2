/*
 * Turns desktop locale names into the catalogue's language identifiers and supplies the desktop's
 * preferred languages, which tests can replace through a process-wide override list. identifierFor
 * drops the code set and modifier and splits the name into language, script and region. It then
 * maps retired codes and keeps the script only for Chinese and the region only for four regional
 * forms.
 */
#include "model/DesktopLanguage.h"

#include <QLocale>

namespace {
QStringList& preferredOverride()
{
    // Empty means no override: preferredLanguages then asks the system locale.
    static QStringList languages;
    return languages;
}

// A script is four characters starting with a letter ("Hant"); a region is two characters starting
// with a letter ("GB") or three starting with a digit ("419").
bool isScript(const QString& part) { return part.size() == 4 && part.at(0).isLetter(); }
bool isRegion(const QString& part)
{
    return (part.size() == 2 && part.at(0).isLetter()) || (part.size() == 3 && part.at(0).isDigit());
}
}

namespace DesktopLanguage {

QString identifierFor(const QString& tag)
{
    // POSIX names carry a code set and a modifier ("sr_RS.UTF-8@latin"); neither names a language.
    QString name = tag.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    const QStringList parts = name.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    QString language = parts.value(0).toLower();
    if (language.isEmpty() || language == QLatin1String("c") || language == QLatin1String("posix"))
        return QStringLiteral("en");
    QString script;
    QString region;
    // A script counts only before any region and only once, and the first region wins:
    // "zh_Hant_HK" gives script "hant" and region "HK".
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (script.isEmpty() && region.isEmpty() && isScript(parts.at(i)))
            script = parts.at(i).toLower();
        else if (region.isEmpty() && isRegion(parts.at(i)))
            region = parts.at(i).toUpper();
    }
    // Codes that were retired or that detectors still give.
    if (language == QLatin1String("iw"))
        language = QStringLiteral("he");
    else if (language == QLatin1String("in"))
        language = QStringLiteral("id");
    else if (language == QLatin1String("ji"))
        language = QStringLiteral("yi");
    else if (language == QLatin1String("jw"))
        language = QStringLiteral("jv");
    else if (language == QLatin1String("tl"))
        language = QStringLiteral("fil");

    if (language == QLatin1String("zh") || language == QLatin1String("cmn")) {
        // An explicit script decides over the region, so "zh-Hans-TW" stays simplified while
        // "zh_TW" becomes "zh-Hant".
        const bool traditional =
            script == QLatin1String("hant")
            || (script.isEmpty()
                && (region == QLatin1String("TW") || region == QLatin1String("HK") || region == QLatin1String("MO")));
        return traditional ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
    }
    if (language == QLatin1String("no") || language == QLatin1String("nb"))
        return QStringLiteral("nb");
    const QString regional = language + QLatin1Char('-') + region;
    // Every other region is dropped: "en_US" gives "en" and "pt_BR" gives "pt".
    for (const char* kept : {"en-GB", "en-AU", "pt-PT", "es-MX"})
        if (regional == QLatin1String(kept))
            return regional;
    return language;
}

QStringList preferredLanguages()
{
    if (!preferredOverride().isEmpty())
        return preferredOverride();
    return QLocale::system().uiLanguages();
}

QString firstPreferredIdentifier()
{
    const QStringList languages = preferredLanguages();
    // An empty list yields an empty tag, which identifierFor answers with "en".
    return identifierFor(languages.value(0));
}

void setPreferredLanguagesForTesting(const QStringList& languages) { preferredOverride() = languages; }

}
