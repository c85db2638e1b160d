// The title picture: "Rotorvex 2" in large letters over a dusk sky, with its own 256 colours.
#pragma once

#include "kit/image_codec.h"

namespace rvx::art {

IndexedImage makeTitlePicture();

}  // namespace rvx::art
