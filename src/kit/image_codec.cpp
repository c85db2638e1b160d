// What the two picture formats share: the size limits and telling the formats apart.
#include "kit/image_codec.h"

namespace rvx {

bool imageSizeAllowed(long long width, long long height) {
    return width >= 1 && height >= 1 && width <= MaxImageSide && height <= MaxImageSide &&
           width * height <= MaxImagePixels;
}

bool decodeImage(std::span<const std::uint8_t> file, IndexedImage& image) {
    if (!file.empty() && file[0] == 10) {
        return decodePcx(file, image);
    }
    if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') {
        return decodeBmp(file, image);
    }
    return false;
}

}  // namespace rvx
