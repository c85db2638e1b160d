// Numbers as the game shows and writes them: a blank before 0 and up, a minus sign before the rest.
#pragma once

#include <string>

namespace rvx {

// " 0", " 10", "-1".
std::string numberText(int value);

}  // namespace rvx
