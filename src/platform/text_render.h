// Drawing the 80x25 text screen as pixels: 8x16 cells from an 8x8 font with every row doubled.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/text_screen.h"

namespace rvx {

using FontRows = std::array<std::array<std::uint8_t, 8>, 256>;  // bit 7 of a row is the left pixel

constexpr int TextCellWidth = 8;
constexpr int TextCellHeight = 16;
constexpr int TextPixelWidth = TextColumns * TextCellWidth;   // 640
constexpr int TextPixelHeight = TextRows * TextCellHeight;    // 400

// The 16 standard text colours as 8-bit red, green, blue.
const std::array<std::array<std::uint8_t, 3>, 16>& textColours();

// A VGA text mode turns its blink every 16 retraces: lit for the first half of each period.
constexpr double TextBlinkPeriod = 32 / RetraceHz;
bool blinkOnAt(double seconds);
bool hasBlinkingCells(const TextScreen& screen);

// 640x400 RGB bytes; blinking characters show only while blinkOn.
std::vector<std::uint8_t> renderTextScreen(const TextScreen& screen, const FontRows& font, bool blinkOn);

}  // namespace rvx
