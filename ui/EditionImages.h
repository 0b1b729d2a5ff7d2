#pragma once
#include <QString>

namespace EditionImages {
// The full name of the running edition's image of `role`; an edition that lacks it shows the shipped edition's
// image of the same role rather than none (said once in the log).
QString name(const QString& role);
// The same for images named by another prefix of the edition (its configured project prefix, as the flags of the
// language bar are): `prefix` + `role` where the bundle has it, else the shipped edition's image of that role.
QString name(const QString& prefix, const QString& role);
}
