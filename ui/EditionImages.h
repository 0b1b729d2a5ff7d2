#pragma once
#include <QString>

namespace EditionImages {
// The full name of the running edition's image of `role`; an edition that lacks it shows the shipped edition's
// image of the same role rather than none (said once in the log).
QString name(const QString& role);
}
