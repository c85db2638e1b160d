// The 80x25 text console that takes over the display once the kit is closed.
#pragma once

#include <string_view>

#include "platform/keys.h"
#include "platform/text_screen.h"

namespace rvx {

class TextConsole {
public:
    void clear();                       // blanks, colour 7, cursor to row 1, column 1
    void setColour(int colour);         // 0-15, plus 16 for blinking
    void locate(int row, int column);   // from 1; the other stays when 0
    void write(std::string_view text);  // bytes of code page 437; '\n' ends the line
    void newLine();
    const TextScreen& screen() const { return screen_; }

private:
    void scrollUp();
    TextScreen screen_;
    int attribute_ = 7;
};

}  // namespace rvx
