#include "ui/EditionImages.h"

#include "config/Edition.h"
#include "platform/ui/Images.h"

namespace EditionImages {
QString name(const QString& role)
{
    return Images::editionImageName(Edition::code(), role, QLatin1String(Edition::kShipped));
}
}
