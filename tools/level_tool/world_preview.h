// The whole 640x400 world of a level as it looks in play, drawn from the bundled pictures.
#pragma once

#include "art/preview.h"
#include "kit/image_codec.h"
#include "levels/level_file.h"

namespace rvx {

// The backdrop repeated two by two, every solid cell's tile over it with colour 0 letting the
// backdrop show, in the palette of play: the backdrop's colours with the tile picture's own
// colours 1 and 2 at entries 32 and 33. Tiles 20-255 have no picture in the game; they are
// marked with a magenta checkerboard so that they stand out.
art::RgbImage renderWorld(const BloxGrid& grid, const IndexedImage& tiles, const IndexedImage& backdrop);

}  // namespace rvx
