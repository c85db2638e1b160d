// The menu picture: the calm scene behind every menu screen, in colours 0-127 only.
#pragma once

#include "kit/image_codec.h"

namespace rvx::art {

// 320x200; the game shows its palette's entries 0-127 at display entries 128-255.
IndexedImage makeMenuPicture();

}  // namespace rvx::art
