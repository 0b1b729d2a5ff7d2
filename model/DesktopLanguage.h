#pragma once
#include <QString>
#include <QStringList>

// The desktop's languages as the identifiers the catalogue compares (KLLanguage::appleLocaleIdentifier):
// a bare language ("fr"), except the regional forms the catalogue keeps apart ("en-GB", "en-AU", "pt-PT",
// "es-MX"), the two Chinese scripts ("zh-Hans", "zh-Hant") and Norwegian Bokmål ("nb").
namespace DesktopLanguage {

// Maps a POSIX locale name ("fr_FR.UTF-8", "nb_NO", "zh_TW") or a BCP-47 tag ("zh-Hant-HK", "en-GB") to that form.
QString identifierFor(const QString& tag);

// The desktop's preferred languages as QLocale::uiLanguages() gives them, most preferred first.
QStringList preferredLanguages();
// The first preferred language as an identifier; "en" when the desktop names none.
QString firstPreferredIdentifier();

// Tests: pretend the desktop prefers these languages (an empty list goes back to the desktop's own).
void setPreferredLanguagesForTesting(const QStringList& languages);

}
