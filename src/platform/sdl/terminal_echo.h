// The final text screen as terminal text: ANSI colours, code page 437 as UTF-8.
#pragma once

#include <string>

#include "platform/text_screen.h"

namespace rvx {

// 25 lines at most: trailing blanks on a black background and trailing empty lines are left out.
// Each line sets its colours with SGR codes (foreground 30-37/90-97, background 40-47, blink 5)
// and resets them before its line end.
std::string terminalTextOf(const TextScreen& screen);

}  // namespace rvx
