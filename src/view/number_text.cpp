#include "view/number_text.h"

namespace rvx {

std::string numberText(int value) {
    // std::to_string already puts the minus sign in front of a negative value.
    return value >= 0 ? " " + std::to_string(value) : std::to_string(value);
}

}  // namespace rvx
