// Key changes from window events reach the key table only at pass starts, and no tap is lost.
#include <gtest/gtest.h>

#include <vector>

#include "platform/key_staging.h"

namespace rvx {
namespace {

constexpr int a = scancode::a;
constexpr int ctrl = 29;

TEST(KeyStaging, ChangesWaitForThePass) {
    KeyStaging staging;
    KeyTable keys;
    staging.change(a, true);
    EXPECT_FALSE(keys.held[a]);
    staging.applyTo(keys);
    EXPECT_TRUE(keys.held[a]);
    staging.applyTo(keys);
    EXPECT_TRUE(keys.held[a]) << "a held key stays held";
    staging.change(a, false);
    EXPECT_TRUE(keys.held[a]);
    staging.applyTo(keys);
    EXPECT_FALSE(keys.held[a]);
}

TEST(KeyStaging, ATapBetweenPassesIsHeldForOnePass) {
    KeyStaging staging;
    KeyTable keys;
    staging.change(a, true);
    staging.change(a, false);
    staging.applyTo(keys);
    EXPECT_TRUE(keys.held[a]);
    staging.applyTo(keys);
    EXPECT_FALSE(keys.held[a]);
}

// Up and down again between two passes of a held key is no change: the key stays held, and the
// console does not get its character twice.
TEST(KeyStaging, ReleaseAndPressBetweenPassesKeepsTheKeyHeld) {
    KeyStaging staging;
    KeyTable keys;
    keys.collectTyped = true;
    staging.change(a, true);
    staging.applyTo(keys);
    staging.change(a, false);
    staging.change(a, true);
    staging.applyTo(keys);
    EXPECT_TRUE(keys.held[a]);
    EXPECT_EQ(keys.typed.size(), 1u);
}

TEST(KeyStaging, KeysSharingACodeHoldItUntilBothAreUp) {
    KeyStaging staging;
    KeyTable keys;
    staging.change(ctrl, true);  // left Ctrl
    staging.change(ctrl, true);  // right Ctrl
    staging.change(ctrl, false);
    staging.applyTo(keys);
    staging.applyTo(keys);
    EXPECT_TRUE(keys.held[ctrl]);
    staging.change(ctrl, false);
    staging.change(ctrl, false);  // a stray release does not underflow
    staging.applyTo(keys);
    EXPECT_FALSE(keys.held[ctrl]);
    staging.change(ctrl, true);
    staging.applyTo(keys);
    EXPECT_TRUE(keys.held[ctrl]);
}

TEST(KeyStaging, ReleaseAllLetsEveryHeldKeyGoAtTheNextPass) {
    KeyStaging staging;
    KeyTable keys;
    staging.change(a, true);
    staging.change(ctrl, true);
    staging.applyTo(keys);
    staging.releaseAll();
    staging.applyTo(keys);
    EXPECT_FALSE(keys.held[a]);
    EXPECT_FALSE(keys.held[ctrl]);
}

TEST(KeyStaging, CodesOutsideTheTableAreIgnored) {
    KeyStaging staging;
    KeyTable keys;
    staging.change(0, true);
    staging.change(KeyCount, true);
    staging.change(-1, true);
    staging.applyTo(keys);
    for (bool held : keys.held) EXPECT_FALSE(held);
}

// What the latency log is made of: each change that reached the table, with the time its latest
// event was heard; changes that cancel out before a pass reach nothing and are not stamped.
TEST(KeyStaging, ChangesThatReachTheTableAreStampedWithTheirLatestEvent) {
    double clock = 1.0;
    KeyStaging staging([&] { return clock; });
    KeyTable keys;
    std::vector<KeyStamp> read;
    staging.change(a, true);
    clock = 1.5;
    staging.change(ctrl, true);
    staging.applyTo(keys, &read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].code, ctrl);  // in code order, as the table takes them
    EXPECT_TRUE(read[0].down);
    EXPECT_EQ(read[0].heardAt, 1.5);
    EXPECT_EQ(read[1].code, a);
    EXPECT_EQ(read[1].heardAt, 1.0);

    read.clear();
    clock = 2.0;
    staging.change(a, false);
    clock = 2.25;
    staging.change(a, true);  // up and down again: no change, no stamp
    staging.change(ctrl, false);
    staging.applyTo(keys, &read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].code, ctrl);
    EXPECT_FALSE(read[0].down);
    EXPECT_EQ(read[0].heardAt, 2.25);
}

}  // namespace
}  // namespace rvx
