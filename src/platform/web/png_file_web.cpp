// writePng for the web build, where libpng is not available: the bytes come from our own encoder.
#include <fstream>

#include "platform/png_encoder.h"
#include "platform/os.h"
#include "platform/png_file.h"

namespace rvx {

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
    const std::vector<std::uint8_t> png = encodePng(width, height, rgb);
    if (png.empty()) return false;
    std::ofstream file(os::pathOf(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    file.close();
    return !file.fail();
}

}  // namespace rvx
