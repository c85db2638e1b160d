// The game kit: layers, drawing, sprites, palette, font and text, pictures, keys, retrace waits,
// the text console and the random generator, all drawn into plain memory and shown by a Platform.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kit/random.h"
#include "kit/text_console.h"
#include "platform/platform.h"

namespace rvx {

using Layer = std::array<std::uint8_t, ScreenBytes>;
constexpr int LayerCount = 8;

class Kit {
public:
    explicit Kit(Platform& platform);
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;

    Platform& platform() { return platform_; }

    // Set-up and shut-down. Every layer exists from the start; kitInit clears them.
    void kitInit(int offscreenLayers, int soundChannels, int soundRate);
    void enterGraphicsMode();  // the display palette becomes the VGA default one
    void resetFont();
    void kitClose();           // the keyboard handler goes, the text console takes over
    bool inTextMode() const { return textMode_; }

    // Layers 0-7; layer 0 is the screen.
    Layer& layer(int n) { return layers_[static_cast<unsigned>(n) % LayerCount]; }
    const Layer& layer(int n) const { return layers_[static_cast<unsigned>(n) % LayerCount]; }
    std::uint8_t* layerSegment(int n) { return layer(n).data(); }
    void copyLayer(int from, int to);
    void clearLayer(int n);

    // Pixels, lines and boxes. Corners are included; nothing is ever written outside a layer.
    void setPixel(int layer, int x, int y, int colour);
    int getPixel(int layer, int x, int y) const;  // 0 outside the layer
    void drawLine(int layer, int x1, int y1, int x2, int y2, int colour);
    void drawGradientLine(int layer, int x1, int y1, int x2, int y2, int colour1, int colour2);
    void drawBox(int layer, int x1, int y1, int x2, int y2, int colour);
    void fillBox(int layer, int x1, int y1, int x2, int y2, int colour);
    // Shifts the inner rows y1+1..y2-1 of the columns x1..x2 one row up (direction 0) or down (1).
    void scrollArea(int layer, int x1, int y1, int x2, int y2, int direction);

    // Sprites: a 16-bit width x 8, a 16-bit height (little-endian), then the rows, top row first.
    static int spriteBytes(int x1, int y1, int x2, int y2);
    static int spriteWidth(std::span<const std::uint8_t> sprite);
    static int spriteHeight(std::span<const std::uint8_t> sprite);
    void grabSprite(int layer, int x1, int y1, int x2, int y2, std::span<std::uint8_t> sprite) const;
    void putSprite(int layer, int x, int y, std::span<const std::uint8_t> sprite);        // 0 transparent
    void putSpriteOpaque(int layer, int x, int y, std::span<const std::uint8_t> sprite);  // every pixel
    void putSpriteFlipped(int layer, int x, int y, std::span<const std::uint8_t> sprite, int flip);
    // Colour 0 transparent; of the rest, the pixel at (x, y) is drawn when bit (x + y) mod 8 of
    // pattern is set: 85 is a checkerboard of half the pixels.
    void putSpriteDithered(int layer, int x, int y, std::span<const std::uint8_t> sprite, int pattern);
    // -1 when [xa, xa + wa) x [ya, ya + ha) and [xb, xb + wb) x [yb, yb + hb) overlap, else 0.
    static int spritesCollide(int xa, int ya, std::span<const std::uint8_t> a, int xb, int yb,
                              std::span<const std::uint8_t> b);

    // Palette: components 0-63.
    void setColour(int index, int red, int green, int blue);
    void setPalette(const Palette& palette);
    void getPalette(Palette& palette) const { palette = display_; }
    const Palette& displayPalette() const { return display_; }
    // Both fade one step per retrace, every component moving by one toward the target.
    void fadeToPalette(const Palette& target);
    void fadeToColour(int red, int green, int blue);
    // Direction 0: entries first+1..last take the colour of the entry below, first takes last's.
    // Direction 1: the other way round.
    void rotatePalette(int first, int last, int direction);

    // The 8x8 font, 8 pixels a character, transparent background; x = -32768 centres the text.
    void printText(int layer, std::string_view text, int x, int y, int colour);

    // A PCX (version 5, RLE, 8 bits, 256-colour palette) or uncompressed 8-bit BMP file: its pixels
    // go to the layer with the top-left corner at (x, y), clipped at the layer's edges, its palette
    // divided by 4 into palette, its size into width and height. -1 on success; 0 when the file
    // is missing or not such a picture, and then nothing is changed.
    int loadImage(int layer, int x, int y, const std::string& fileName, Palette& palette, int& width,
                  int& height);

    // Keys, by set-1 scancode.
    void installKeyboard();
    int keyDown(int code) const;  // -1 while held, 0 otherwise
    // Returns once the key has been seen held and then released; a check every retrace, each a
    // pass of the given scene.
    void waitKey(int code, Scene scene);
    KeyTable& keys() { return keys_; }

    // Waits for the count-th next start of the vertical retrace; a count below 1 returns at once.
    void waitRetrace(int count);
    // The top of every pass of a loop that reads keys.
    void beginPass(Scene scene);

    TextConsole& console() { return console_; }
    // The text console's keyboard: the next typed character (Enter 13), or 0 when none waits.
    int consoleKey();
    // Shows the last picture or text screen, then ends the program.
    [[noreturn]] void endProgram(int exitCode);
    Random& random() { return random_; }
    // A uniform number in [0, 1).
    double rnd() { return random_.next(); }
    void mixTimeOfDay() { random_.mix(platform_.timeOfDay()); }

private:
    void show();
    void pumpKeys();

    Platform& platform_;
    std::array<Layer, LayerCount> layers_{};
    Palette display_{};
    KeyTable keys_;
    bool keyboardInstalled_ = false;
    bool textMode_ = false;
    double clockOrigin_ = 0;
    TextConsole console_;
    Random random_;
};

}  // namespace rvx
