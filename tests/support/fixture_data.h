// Small data files made by the tests: level files chunk by chunk, directories, settings, pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "kit/image_codec.h"
#include "levels/level_file.h"
#include "support/program.h"

namespace rvx::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes chunk(const std::string& tag, const Bytes& data, std::int32_t length) {
    Bytes out(tag.begin(), tag.end());
    auto value = static_cast<std::uint32_t>(length);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
inline Bytes chunk(const std::string& tag, const Bytes& data) {
    return chunk(tag, data, static_cast<std::int32_t>(data.size()));
}
inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A 32-byte header of anything, then the chunks.
inline Bytes levelFile(std::initializer_list<Bytes> chunks) {
    Bytes out(32, 0xAB);
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}

inline Bytes bloxBytes(const BloxGrid& grid) { return Bytes(grid.begin(), grid.end()); }

// A wall of tile 1 around the world, and solid cells where the test asks for them.
inline BloxGrid walledGrid() {
    BloxGrid grid{};
    for (int x = 0; x < 80; ++x) {
        for (int y = 0; y < 50; ++y) {
            if (x == 0 || y == 0 || x == 79 || y == 49) grid[bloxIndex(x, y)] = 1;
        }
    }
    return grid;
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// "ZarvoSettings" and five values, CR LF line ends.
inline std::string settingsText(int collision, int noise, int wait, int count, int ammo) {
    std::string out = "ZarvoSettings\r\n";
    for (int v : {collision, noise, wait, count, ammo}) out += " " + std::to_string(v) + "\r\n";
    return out;
}

inline std::string directoryText(const std::vector<std::string>& files, const std::string& marker = "ZarvoLevels") {
    std::string out = marker + "\r\n " + std::to_string(static_cast<int>(files.size()) - 1) + "\r\n";
    for (const std::string& f : files) out += f + "\r\n";
    return out;
}

// A 320x200 picture: pixel value (x + y) % colours + first, with a palette of distinct colours.
inline IndexedImage patternPicture(int first, int colours) {
    IndexedImage image;
    image.width = 320;
    image.height = 200;
    image.pixels.resize(320 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) image.pixels[y * 320 + x] = static_cast<std::uint8_t>(first + (x + y) % colours);
    }
    for (int i = 0; i < 256; ++i) {
        image.palette[3 * i] = static_cast<std::uint8_t>(i);
        image.palette[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
        image.palette[3 * i + 2] = static_cast<std::uint8_t>((i * 7) & 255);
    }
    return image;
}

// Settings, a directory of the given levels, and nothing else: the pictures are missing.
inline void writeDataSet(const std::filesystem::path& dir, const std::vector<std::pair<std::string, Bytes>>& levels,
                         const std::string& settings = settingsText(1, 0, 0, 1, 15)) {
    writeFile(dir / "zarvo.ini", settings);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : levels) {
        names.push_back(name);
        writeBytes(dir / name, bytes);
    }
    writeFile(dir / "zarlevel.dat", directoryText(names));
}

// The pictures of a match, plain: helicopters of colour 0x30 all over, the flag picture's strips
// (colour 90, a gap, 91 and 92) and a patterned backdrop. Neither has colour 15, so on the play
// screen that colour is the shots', the views' outlines and the HUD's.
inline void writePlainMatchPictures(const std::filesystem::path& dir) {
    std::string heli(15 * 14, '\x30'), ctf;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 48; ++x) ctf += static_cast<char>(x < 8 ? 90 : x < 16 ? 0 : 91 + (x - 16) / 16);
    }
    writeFile(dir / "erccop.raw", heli);
    writeFile(dir / "ctfgfx.raw", ctf);
    writeBytes(dir / "sandback.bmp", Bytes(encodeBmp(patternPicture(16, 13))));
}

}  // namespace rvx::test
