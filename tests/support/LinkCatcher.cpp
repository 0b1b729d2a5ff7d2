/*
 * Registers openUrl, by name, as the desktop handler for each given scheme, appends every URL it
 * receives, and unregisters those schemes on destruction.
 */
#include "support/LinkCatcher.h"

#include <QDesktopServices>

LinkCatcher::LinkCatcher(const QStringList& schemes) : m_schemes(schemes)
{
    for (const QString& scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "openUrl");
}

LinkCatcher::~LinkCatcher()
{
    for (const QString& scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void LinkCatcher::openUrl(const QUrl& url) { links.append(url); }
