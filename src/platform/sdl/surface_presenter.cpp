// The software path: our own scaler writes the 4:3 picture straight into the window's surface,
// which SDL hands to the display without any renderer (on X11 through shared memory).
#include <SDL.h>

#include <vector>

#include "platform/sdl/presenter.h"

namespace rvx {
namespace {

bool holdsArgb(const SDL_Surface* surface) {
    const Uint32 format = surface->format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// Black around the picture: the bands above and below it, or left and right of it.
void clearAround(SDL_Surface* surface, const PictureRect& rect) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect bands[] = {
        {0, 0, surface->w, rect.y},
        {0, rect.y + rect.height, surface->w, surface->h - rect.y - rect.height},
        {0, rect.y, rect.x, rect.height},
        {rect.x + rect.width, rect.y, surface->w - rect.x - rect.width, rect.height},
    };
    for (const SDL_Rect& band : bands) {
        if (band.w > 0 && band.h > 0) SDL_FillRect(surface, &band, black);
    }
}

class SurfacePresenter : public Presenter {
public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

    void show(const ArgbPicture& picture, RgbShot* shot) override;
    std::string name() const override { return "software"; }

private:
    SDL_Window* window_;
    PictureScaler scaler_;
    std::vector<std::uint32_t> converted_;  // for a surface in another pixel format
};

void SurfacePresenter::show(const ArgbPicture& picture, RgbShot* shot) {
    // A resized window gets a new surface here.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const PictureRect rect = aspectRectangle(surface->w, surface->h);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    clearAround(surface, rect);
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    std::uint8_t* corner = pixels + static_cast<std::ptrdiff_t>(rect.y) * surface->pitch +
                           static_cast<std::ptrdiff_t>(rect.x) * surface->format->BytesPerPixel;
    if (rect.width > 0 && rect.height > 0) {
        if (holdsArgb(surface) && surface->pitch % 4 == 0) {
            scaler_.scale(picture, reinterpret_cast<std::uint32_t*>(corner), surface->pitch / 4, rect.width,
                          rect.height);
        } else {
            converted_.resize(static_cast<std::size_t>(rect.width) * rect.height);
            scaler_.scale(picture, converted_.data(), rect.width, rect.width, rect.height);
            SDL_ConvertPixels(rect.width, rect.height, SDL_PIXELFORMAT_ARGB8888, converted_.data(), rect.width * 4,
                              surface->format->format, corner, surface->pitch);
        }
        if (shot) {
            shot->width = rect.width;
            shot->height = rect.height;
            shot->rgb.resize(static_cast<std::size_t>(rect.width) * rect.height * 3);
            if (SDL_ConvertPixels(rect.width, rect.height, surface->format->format, corner, surface->pitch,
                                  SDL_PIXELFORMAT_RGB24, shot->rgb.data(), rect.width * 3) != 0) {
                shot->rgb.clear();
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
}

}  // namespace

std::unique_ptr<Presenter> makeSurfacePresenter(SDL_Window* window) {
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace rvx
