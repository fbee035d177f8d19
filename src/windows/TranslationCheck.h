#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace renditor {

// Why the bytes of a compiled translation (.qm) must not be handed to the
// toolkit's translator; nothing when they may. The translator trusts the
// offsets and lengths of the file it is given and reads wherever they point
// while the windows ask for their texts, so a damaged file would crash the
// program long after it was loaded. This follows each read the translator can
// make and asks that it stay inside the file, and that each text be found
// where the translator looks for it (the hash of every source text matches);
// a file that names other files to load with it, or holds no text, is
// refused too. A changed translation itself cannot be seen.
std::optional<QString> translationDamage(QByteArrayView qm);

} // namespace renditor
