#pragma once

#include <QDir>

namespace vesk::gallery {

// Checks the gallery's pictures in `folder` at the sampled pixels of its table: what each picture
// must show there, worked out from the widgets' colours and layout, not read off the pictures.
// Prints every mismatch; answers their number.
int checkSamples(const QDir &folder);

}  // namespace vesk::gallery
