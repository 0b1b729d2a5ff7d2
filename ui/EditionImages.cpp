/*
 * Names edition images; the running edition's code is the default prefix, and the shipped edition
 * is passed for fallback.
 */
#include "ui/EditionImages.h"

#include "config/Edition.h"
#include "platform/ui/Images.h"

namespace EditionImages {
QString name(const QString& role) { return name(Edition::code(), role); }

QString name(const QString& prefix, const QString& role)
{
    return Images::editionImageName(prefix, role, QLatin1String(Edition::kShipped));
}
}
