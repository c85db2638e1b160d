/*
 * Turns held keys into an input byte and two input bytes back into held keys, both through one
 * table, so the two directions agree on which key means what.
 */
#include "net/net_input.h"

namespace rvx::net {
namespace {

struct BitKeys {
    Input bit;
    int player1, player2;  // the key of each player's set
};
constexpr BitKeys bitKeys[] = {
    {inputBit::left, scancode::a, scancode::left},   {inputBit::right, scancode::d, scancode::right},
    {inputBit::up, scancode::w, scancode::up},       {inputBit::down, scancode::s, scancode::down},
    {inputBit::fire, scancode::tab, scancode::enter},
};

}  // namespace

Input localInput(const KeyTable& keys) {
    Input input = 0;
    for (const BitKeys& k : bitKeys) {
        if (keys.held[k.player1] || keys.held[k.player2]) input |= k.bit;
    }
    // Escape is kept out of the table, so frameKeys drops the stop bit and never holds a key for
    // it.
    if (keys.held[scancode::escape]) input |= inputBit::stop;
    return input;
}

void frameKeys(Input player1, Input player2, std::array<bool, KeyCount>& held) {
    held.fill(false);
    for (const BitKeys& k : bitKeys) {
        held[k.player1] = (player1 & k.bit) != 0;
        held[k.player2] = (player2 & k.bit) != 0;
    }
}

}  // namespace rvx::net
