// A machine's keys become its player's five bits and the stop; two players' bits become a frame's
// key table with nothing else in it.
#include <gtest/gtest.h>

#include "net/net_input.h"

namespace rvx::net {
namespace {

TEST(NetInput, EitherKeySetFliesThisMachinesHelicopter) {
    struct Case {
        std::vector<int> held;
        Input expected;
    };
    const Case cases[] = {
        {{scancode::a}, inputBit::left},
        {{scancode::left}, inputBit::left},
        {{scancode::d, scancode::w}, inputBit::right | inputBit::up},
        {{scancode::right, scancode::up, scancode::down}, inputBit::right | inputBit::up | inputBit::down},
        {{scancode::s, scancode::down}, inputBit::down},
        {{scancode::tab}, inputBit::fire},
        {{scancode::enter}, inputBit::fire},
        {{scancode::escape}, inputBit::stop},
        // The debug keys and everything else are no input.
        {{scancode::leftShift, scancode::rightShift, scancode::f10, scancode::one, scancode::two, scancode::h,
          scancode::space},
         0},
    };
    for (const Case& c : cases) {
        KeyTable keys;
        for (int code : c.held) keys.set(code, true);
        EXPECT_EQ(localInput(keys), c.expected) << "keys " << ::testing::PrintToString(c.held);
    }
}

TEST(NetInput, AFrameHoldsOnlyTheTwoPlayersKeys) {
    std::array<bool, KeyCount> held;
    held.fill(true);  // whatever the table held before
    frameKeys(inputBit::left | inputBit::fire | inputBit::stop, inputBit::down | inputBit::up, held);
    std::vector<int> down;
    for (int code = 0; code < KeyCount; ++code) {
        if (held[code]) down.push_back(code);
    }
    EXPECT_EQ(down, (std::vector<int>{scancode::tab, scancode::a, scancode::up, scancode::down}));
    frameKeys(FlightBits, FlightBits, held);
    EXPECT_FALSE(held[scancode::escape]);
    EXPECT_TRUE(held[scancode::enter] && held[scancode::right] && held[scancode::d] && held[scancode::s]);
}

}  // namespace
}  // namespace rvx::net
