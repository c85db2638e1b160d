// Code page 437 bytes as Unicode, for text that leaves the game (terminal echo, console captures).
#pragma once

#include <cstdint>
#include <string>

namespace rvx {

char32_t cp437ToUnicode(std::uint8_t byte);
// The UTF-8 form of one code page 437 byte.
std::string cp437ToUtf8(std::uint8_t byte);

}  // namespace rvx
