// A net match's sound: frames played on guesses, played again after corrections and confirmed in
// steps; each confirmed frame is heard once, as it was last played, and never as it was guessed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/confirmed_frames.h"
#include "support/null_platform.h"

namespace rvx::sound {
namespace {

// The game after a frame: the shots in flight of each player (player 1's in slots 0 to 3,
// player 2's in 4 to 7, each where it was fired) and both players' energy. A hit comes with the
// other player's shot gone, as in a match.
struct State {
    int shots1 = 0, shots2 = 0;
    int energy1 = 72, energy2 = 72;
};

void put(Game& game, const State& s) {
    for (int slot = 0; slot < 8; ++slot) {
        const bool two = slot >= 4;
        const bool flying = (two ? s.shots2 : s.shots1) > slot % 4;
        game.match.ammoTable[static_cast<std::size_t>(slot)] =
            flying ? AmmoSlot{-1, 10 + slot, 20, two ? 0 : 1, two ? 1 : 0} : AmmoSlot{};
    }
    game.match.players[0].energy = s.energy1;
    game.match.players[1].energy = s.energy2;
}

std::string text(const std::vector<Happening>& events) {
    std::string out;
    for (const Happening& h : events) out += std::string(nameOf(h.event)) + " " + std::to_string(h.player) + ";";
    return out;
}

struct Step {
    enum Kind { start, play, settle } kind;
    int frame;          // start: the run's first frame; play: the frame; settle: settled()
    State state{};      // start: the game before the first frame; play: after the frame
    std::string heard;  // settle: the events given out
};

Step start(int frame, State before = {}) { return {Step::start, frame, before, ""}; }
Step play(int frame, State after = {}) { return {Step::play, frame, after, ""}; }
Step settle(int settled, std::string heard) { return {Step::settle, settled, {}, std::move(heard)}; }

struct Case {
    const char* what;
    std::vector<Step> steps;
};

TEST(ConfirmedFrames, EachConfirmedFrameIsHeardOnceAsItWasLastPlayed) {
    const Case cases[] = {
        {"a guessed shot corrected away is never heard",
         {start(0), play(0), play(1, {0, 1}), play(2, {0, 1}), play(1), play(2), settle(3, "")}},
        {"a frame played again alike is heard once",
         {start(0), play(0), play(1, {1, 0}), play(1, {1, 0}), settle(2, "shot 1;"), settle(2, "")}},
        {"the frames after a corrected one are heard against it",
         {start(0), play(0), play(1, {0, 1}), play(2, {0, 1}), play(1), play(2, {0, 1}), settle(2, ""),
          settle(3, "shot 2;")}},
        {"settled in steps, in frame order",
         {start(0), play(0, {1, 0}), play(1, {0, 0, 72, 65}), play(2, {0, 1, 72, 65}), play(3, {0, 1, 72, 65}),
          settle(1, "shot 1;"), settle(1, ""), settle(3, "hit 2;shot 2;"), settle(4, "")}},
        {"a frame corrected after an earlier one settled",
         {start(0), play(0), play(1, {0, 1}), play(2, {0, 1}), settle(2, "shot 2;"), play(2, {0, 0, 65, 72}),
          play(3, {0, 0, 65, 72}), settle(4, "hit 1;")}},
        {"a given-out frame played again changes nothing heard",
         {start(0), play(0), play(1, {1, 0}), settle(2, "shot 1;"), play(1), play(2, {1, 1}), settle(3, "shot 2;")}},
        {"a settle behind the last gives nothing out again",
         {start(0), play(0), play(1, {1, 0}), play(2, {1, 1}), settle(3, "shot 1;shot 2;"), settle(1, ""), play(3, {1, 1}),
          settle(4, "")}},
        {"a resumed run starts from the stop's state", {start(40, {1, 0}), play(40, {1, 1}), settle(41, "shot 2;")}},
        {"without a start the first frame has no events", {play(0, {1, 0}), play(1, {1, 1}), settle(2, "shot 2;")}},
    };
    for (const Case& c : cases) {
        NullPlatform platform;
        Game game{platform};
        ConfirmedFrames frames;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            switch (step.kind) {
                case Step::start:
                    put(game, step.state);
                    frames.start(step.frame, game);
                    break;
                case Step::play:
                    put(game, step.state);
                    frames.played(step.frame, game);
                    break;
                case Step::settle:
                    EXPECT_EQ(text(frames.settle(step.frame)), step.heard) << c.what << ", step " << i + 1;
                    break;
            }
        }
    }
}

}  // namespace
}  // namespace rvx::sound
