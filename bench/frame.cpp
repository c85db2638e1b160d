// One whole play frame, headless, with both views straddling the quarters, 40 shots in flight and
// the full HUD, with the "3D-Acceleration" effect off and on, beside a plain copy of as many bytes
// as the frame moves (two whole layers and both views' pieces, grabbed and pasted). Then the fire
// and update of 64 shots, beside a bare loop that moves 64 shots and sets their pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/game.h"
#include "match/ammo.h"
#include "match/frame.h"
#include "platform/headless/headless_platform.h"
#include "support/figures.h"

namespace rvx {
namespace {

SpriteBuffer pictureOf(int w, int h, int colour) {
    SpriteBuffer sprite(static_cast<std::size_t>(Kit::spriteBytes(0, 0, w - 1, h - 1)), static_cast<std::uint8_t>(colour));
    sprite[0] = static_cast<std::uint8_t>((8 * w) & 0xFF);
    sprite[1] = static_cast<std::uint8_t>((8 * w) >> 8);
    sprite[2] = static_cast<std::uint8_t>(h);
    sprite[3] = 0;
    return sprite;
}

struct FrameBench {
    HeadlessPlatform platform{HeadlessOptions{}};
    Game game{platform};
    MatchState start;  // every timed frame begins from here, so the shots never run out

    explicit FrameBench(bool effect) {
        Kit& kit = game.kit;
        Resources& res = game.resources;
        for (int f = 0; f < 2; ++f) {
            for (int p = 0; p < 2; ++p) res.heliSprites[f][p] = pictureOf(15, 7, 4 + p);
        }
        res.homeSprites = {pictureOf(16, 16, 6), pictureOf(16, 16, 7)};
        res.goalSprite = pictureOf(8, 16, 14);
        res.ammoSprite = pictureOf(1, 1, 15);
        res.viewBuffer.assign(static_cast<std::size_t>(Kit::spriteBytes(0, 0, 95, 71)), 0);
        for (int i = 0; i <= 640; ++i) res.pixelToTile[i] = static_cast<std::int16_t>(i / 8);
        for (int layer = 2; layer <= 6; ++layer) {
            std::uint8_t* pixels = kit.layerSegment(layer);
            for (int i = 0; i < ScreenBytes; ++i) pixels[i] = static_cast<std::uint8_t>((i * 7 + layer) & 127);
        }
        // Cameras (300, 150) and (252, 154): four pieces each. Bases and goal in the views.
        MatchState& m = game.match;
        const int places[2][2] = {{348, 186}, {300, 190}};
        for (int p = 0; p < 2; ++p) {
            Player& pl = m.players[p];
            pl.px = pl.prevPx = pl.homeX = places[p][0];
            pl.py = pl.prevPy = pl.homeY = places[p][1];
            pl.x10 = pl.prevX10 = 10 * pl.px;
            pl.y10 = pl.prevY10 = 10 * pl.py;
            pl.energy = 72;
            pl.frags = 12;
            pl.score = -3;
        }
        m.goalX = 330;
        m.goalY = 180;
        // 40 shots, 20 of each player's share, where both views see them and no helicopter is hit.
        game.frontEnd.settings.maxAmmo = MaxAmmoLimit;
        m.lastAmmoSlot = 2 * MaxAmmoLimit + 1;
        for (int i = 0; i < 20; ++i) {
            for (int p = 0; p < 2; ++p) {
                AmmoSlot& shot = m.ammoTable[p * (MaxAmmoLimit + 1) + i];
                shot = AmmoSlot{-1, 310 + i, 156 + i, (i + p) % 2, p};
            }
        }
        start = m;
        game.frontEnd.settings.collisionDamage = 1;
        game.frontEnd.settings.noiseEffect = effect ? 1 : 0;
        kit.installKeyboard();
    }
};

void BM_PlainCopyOfAFramesBytes(benchmark::State& state) {
    // Layer 6 to 1 and 1 to 0, and per view its four pieces (20 + 76 columns by 50 + 22 rows),
    // each a rectangle copied row by row out of a quarter into a buffer and from there into the
    // window.
    std::vector<std::uint8_t> layers(4 * ScreenBytes, 1), piece(96 * 72);
    std::uint8_t* screen = layers.data();
    std::uint8_t* compose = screen + ScreenBytes;
    std::uint8_t* background = compose + ScreenBytes;
    std::uint8_t* quarter = background + ScreenBytes;
    struct Piece {
        int x, y, w, h;  // in the quarter; the window place follows from the layout
    };
    const Piece pieces[4] = {{300, 150, 20, 50}, {0, 150, 76, 50}, {300, 0, 20, 22}, {0, 0, 76, 22}};
    auto copyRect = [](std::uint8_t* to, int toPitch, const std::uint8_t* from, int fromPitch, int w, int h) {
        for (int r = 0; r < h; ++r) std::memcpy(to + r * toPitch, from + r * fromPitch, static_cast<std::size_t>(w));
    };
    for (auto _ : state) {
        std::memcpy(compose, background, ScreenBytes);
        for (int view = 0; view < 2; ++view) {
            const int ox = view == 0 ? 8 : 216;
            for (const Piece& p : pieces) {
                copyRect(piece.data(), p.w, quarter + p.y * ScreenWidth + p.x, ScreenWidth, p.w, p.h);
                const int wx = p.x == 0 ? 96 - p.w : 0, wy = p.y == 0 ? 72 - p.h : 0;
                copyRect(compose + (8 + wy) * ScreenWidth + ox + wx, ScreenWidth, piece.data(), p.w, p.w, p.h);
            }
        }
        std::memcpy(screen, compose, ScreenBytes);
        benchmark::DoNotOptimize(screen);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (2 * ScreenBytes + 2 * 2 * 96 * 72));
}
BENCHMARK(BM_PlainCopyOfAFramesBytes)->Unit(benchmark::kMicrosecond);

void playFrames(benchmark::State& state, bool effect) {
    FrameBench bench(effect);
    for (auto _ : state) {
        bench.game.match = bench.start;  // a copy of about 1.4 KB, next to a frame's 150 KB
        bool leave = playFrame(bench.game);
        benchmark::DoNotOptimize(leave);
        benchmark::DoNotOptimize(bench.game.kit.layerSegment(0));
    }
}

void BM_PlayFrame(benchmark::State& state) { playFrames(state, false); }
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayFrameWithEffect(benchmark::State& state) { playFrames(state, true); }
BENCHMARK(BM_PlayFrameWithEffect)->Unit(benchmark::kMicrosecond);

// Both fire keys held: 32 shots into each share, then one update moves, tests and draws all 64.
void BM_FireAndUpdate64Shots(benchmark::State& state) {
    FrameBench bench(false);
    Game& game = bench.game;
    game.kit.keys().held[scancode::tab] = true;
    game.kit.keys().held[scancode::enter] = true;
    game.match.players[0].facing = 0;
    game.match.players[1].facing = 1;
    for (auto _ : state) {
        game.match.ammoTable.fill(AmmoSlot{});
        for (int i = 0; i <= MaxAmmoLimit; ++i) {
            fireIfHeld(game, 0);
            fireIfHeld(game, 1);
        }
        updateShots(game);
        benchmark::DoNotOptimize(game.match.ammoTable.data());
        benchmark::DoNotOptimize(game.kit.layerSegment(1));
    }
}
BENCHMARK(BM_FireAndUpdate64Shots)->Unit(benchmark::kNanosecond);

// The least any shot update does: move each of 64 shots and set its pixel in one view.
void BM_BareLoopOver64Shots(benchmark::State& state) {
    std::vector<AmmoSlot> table(AmmoSlots);
    std::vector<std::uint8_t> layer(ScreenBytes);
    for (auto _ : state) {
        for (int i = 0; i < AmmoSlots; ++i) table[i] = AmmoSlot{-1, 300 + i, 150 + i, i % 2, i / 32};
        benchmark::ClobberMemory();
        for (AmmoSlot& shot : table) {
            if (shot.active != -1) continue;
            shot.x += shot.direction == 0 ? -ShotSpeed : ShotSpeed;
            layer[static_cast<std::size_t>((shot.y - 150 + 8) * ScreenWidth + shot.x - 300 + 8)] = ShotColour;
        }
        benchmark::DoNotOptimize(layer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareLoopOver64Shots)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace rvx

int main(int argc, char** argv) {
    const std::string copy = "plain copy of a frame's bytes";
    return rvx::bench::runWithFigures(
        argc, argv,
        {
            {"play frame", {"BM_PlayFrame"}, copy, {"BM_PlainCopyOfAFramesBytes"}, 2.0},
            {"play frame with the effect", {"BM_PlayFrameWithEffect"}, copy, {"BM_PlainCopyOfAFramesBytes"}, 3.0},
            {"fire and update of 64 shots", {"BM_FireAndUpdate64Shots"}, "bare loop over 64 shots",
             {"BM_BareLoopOver64Shots"}},
        });
}
