// The two ways the window draws the game's picture 4:3: through SDL's renderer and a texture
// (a graphics card scales it), or on the CPU straight into the window's surface (where the only
// graphics card is one emulated in software, which costs far more than scaling ourselves).
#pragma once

#include <memory>
#include <string>

#include "platform/sdl/picture_scaler.h"
#include "platform/sdl/screenshot_files.h"

struct SDL_Window;

namespace rvx {

class Presenter {
public:
    virtual ~Presenter() = default;
    // Draws the picture in the largest centred 4:3 rectangle of the window, black around it, and
    // shows it. With `shot`, also hands back the 4:3 picture as drawn (empty when it cannot).
    virtual void show(const ArgbPicture& picture, RgbShot* shot) = 0;
    // The graphics device lost what it held (textures); they are made again.
    virtual void deviceReset() {}
    // "gpu" or "software", for the log line at the start.
    virtual std::string name() const = 0;
};

// Nothing when SDL cannot make a renderer for the window (the reason is in SDL_GetError).
std::unique_ptr<Presenter> makeTexturePresenter(SDL_Window* window);
std::unique_ptr<Presenter> makeSurfacePresenter(SDL_Window* window);

}  // namespace rvx
