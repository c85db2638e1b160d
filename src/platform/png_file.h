// Writing RGB pictures as PNG files (screenshots, captures and previews).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace rvx {

// rgb holds width x height pixels of three bytes each, top row first. False when it cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

// A 6-bit palette component as the display shows it in 8 bits.
constexpr std::uint8_t expandComponent(std::uint8_t v) {
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

// A 320x200 screen of palette indexes turned into RGB through a 6-bit palette.
std::vector<std::uint8_t> screenToRgb(const std::uint8_t* pixels, const Palette& palette);

}  // namespace rvx
