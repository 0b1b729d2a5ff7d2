#include "support/LinkCatcher.h"

void LinkCatcher::openUrl(const QUrl& url) { links.append(url); }
