// Writing the data set: the pictures, the sprite sheets, the settings file, the levels and the sounds.
#include "make_data/data_set.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "art/backdrop.h"
#include "art/menu_picture.h"
#include "art/sprites.h"
#include "art/tiles.h"
#include "art/title_picture.h"
#include "kit/image_codec.h"
#include "make_data/level_set.h"
#include "make_data/sound_set.h"

namespace rvx {

namespace {

// What a player wants at first: walls hurt, no screen effect, one retrace a frame (70 frames a
// second), and 16 shots in flight per player, the middle of the 1-32 the options offer.
constexpr std::string_view DefaultSettings =
    "ZarvoSettings\r\n"
    " 1\r\n"
    " 0\r\n"
    " 1\r\n"
    " 1\r\n"
    " 15\r\n";

void writePicture(const std::filesystem::path& path, const std::vector<std::uint8_t>& encoded) {
    if (encoded.empty()) {
        throw std::runtime_error(path.string() + ": the picture could not be encoded");
    }
    writeFileBytes(path, encoded);
}

}  // namespace

void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error(path.string() + ": cannot write the file");
    }
}

std::string readTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(path.string() + ": cannot read the file");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeDataSet(const std::filesystem::path& levelsDir, const std::filesystem::path& outDir) {
    std::filesystem::create_directories(outDir);
    writeLevelSet(levelsDir, outDir);
    writeFileBytes(outDir / "zarvo.ini", {DefaultSettings.begin(), DefaultSettings.end()});
    writePicture(outDir / "tpic.pcx", encodePcx(art::makeTilePicture()));
    writePicture(outDir / "sandback.bmp", encodeBmp(art::makeBackdrop()));
    writePicture(outDir / "rvxmenu.pcx", encodePcx(art::makeMenuPicture()));
    writePicture(outDir / "rvx.bmp", encodeBmp(art::makeTitlePicture()));
    writeFileBytes(outDir / "ctfgfx.raw", art::makeFlagSheet());
    writeFileBytes(outDir / "erccop.raw", art::makeHelicopterSheet());
    writeSoundSet(outDir);
}

}  // namespace rvx
