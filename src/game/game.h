// All state of a run in one struct, one plain part per owner, from start-up to exit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace rvx {

using SpriteBuffer = std::vector<std::uint8_t>;

struct Player {
    int x10 = 0, y10 = 0;  // reference point, tenths of a pixel
    int vx = 0, vy = 0;    // tenths of a pixel per frame
    int px = 0, py = 0;    // whole pixels
    int facing = 0;        // 0 left, 1 right
    int energy = 0;        // 72 full
    int frags = 0;
    int score = 0;
    int homeX = 0, homeY = 0;
    int prevX10 = 0, prevY10 = 0, prevPx = 0, prevPy = 0;
    int frameColour = 0;
};

struct AmmoSlot {
    int active = 0;  // -1 in flight
    int x = 0, y = 0;
    int direction = 0;  // 0 left, 1 right
    int owner = 0;      // 0 player 1, 1 player 2
};

struct Settings {
    int collisionDamage = 0;
    int noiseEffect = 0;
    int waitVBlank = 0;
    int vblankCount = 0;
    int maxAmmo = 0;
};

struct LevelEntry {
    std::string name;
    std::string fileName;
};

constexpr int WorldColumns = 80;
constexpr int WorldRows = 50;
// Tile numbers by [x][y]; 0 is empty.
using TileMap = std::array<std::array<std::int16_t, WorldRows>, WorldColumns>;

struct LevelState {
    TileMap tileMap{};
    std::vector<LevelEntry> directory;
    int lastLevel = 0;
    int selectedLevel = 0;
};

constexpr int AmmoSlots = 64;

struct MatchState {
    std::array<Player, 2> players{};
    int goalX = 0, goalY = 0;
    std::array<AmmoSlot, AmmoSlots> ammoTable{};
    int lastAmmoSlot = 0;
    int chaser = 0;
    int touchCooldown = 0;
    int raceReached1 = 0, raceReached2 = 0, raceDecided = 0, raceFirst = 0;
    int flagCarried = 0, flagHolder = 0;
    int debugKeysActive = 0, stopAmmo = 0, noCollision = 0;
};

struct BackdropObject {
    int x = 0, speed = 0, baseY = 0, look = 0, angle = 0, angleStep = 0;
};

// Once per press on the menu screens: the action is due in the first pass that sees the key held.
struct KeyLatch {
    bool set = false;
    // keyState is the pass's one reading of keyDown (-1 held, 0 not).
    bool pressed(int keyState) {
        if (!keyState) {
            set = false;
            return false;
        }
        if (set) return false;
        set = true;
        return true;
    }
};

struct FrontEndState {
    Settings settings;
    int gameMode = 0;
    int menuCursor = 0;
    int menuResult = 0;
    int menuAngle = 1;
    // Up and Down are shared with the level selection, so one press never acts on both screens.
    KeyLatch upLatch, downLatch, leftLatch, rightLatch;
    std::array<KeyLatch, 6> optionLatches{};  // keys 1 to 5, then S
    std::array<BackdropObject, 21> backdropObjects{};
    // A line of the main menu above the game mode, for online play ("Hosting on UDP port ...");
    // empty in a local game.
    std::string statusLine;
};

// The world pixel at a view's top-left corner.
struct Camera {
    int camX = 0, camY = 0;
};

struct ViewState {
    int rotorToggle = 0;
    std::array<Camera, 2> cameras{};  // this frame's, player 1's first; set in its camera step
};

struct Resources {
    std::array<SpriteBuffer, 20> tileSprites;
    SpriteBuffer unknownTileSprite;  // drawn for tile numbers 20-255, which have no picture
    SpriteBuffer goalSprite;
    std::array<SpriteBuffer, 2> homeSprites;
    SpriteBuffer loadingStamp;
    std::array<std::array<SpriteBuffer, 2>, 2> heliSprites;  // [frame][player]
    SpriteBuffer ammoSprite;
    SpriteBuffer viewBuffer;
    Palette gamePalette{}, titlePalette{}, tilePalette{};
    std::array<float, 361> sineTable{};
    std::array<std::int16_t, 641> pixelToTile{};
};

struct Game {
    explicit Game(Platform& platform) : kit(platform) {}

    Kit kit;
    LevelState levels;
    MatchState match;
    FrontEndState frontEnd;
    ViewState view;
    Resources resources;
};

}  // namespace rvx
