// The texture path: the picture goes up by whole factors without filtering into a render target,
// and only the last step to the window's 4:3 rectangle is filtered linearly, by the renderer.
#include <SDL.h>

#include <map>
#include <utility>

#include "platform/sdl/presenter.h"

namespace rvx {
namespace {

// Null when SDL cannot make the texture; callers check for it. Blending is off so that a copy
// replaces what lies below, whatever the alpha byte says.
SDL_Texture* createTexture(SDL_Renderer* renderer, int access, int width, int height, SDL_ScaleMode mode) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, width, height);
    if (texture) {
        SDL_SetTextureScaleMode(texture, mode);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    return texture;
}

// Owns the renderer and the textures made from it, but not the window. The textures go before the
// renderer, because SDL frees a renderer's textures along with it and the pointers kept here would
// then be stale. Copying is ruled out, as two owners would destroy the same renderer.
class TexturePresenter : public Presenter {
public:
    explicit TexturePresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TexturePresenter() override {
        destroyTextures();
        SDL_DestroyRenderer(renderer_);
    }
    TexturePresenter(const TexturePresenter&) = delete;
    TexturePresenter& operator=(const TexturePresenter&) = delete;

    void show(const ArgbPicture& picture, RgbShot* shot) override;
    // After a device reset the textures are lost; the next show makes them again.
    void deviceReset() override { destroyTextures(); }
    std::string name() const override { return "gpu"; }

private:
    SDL_Texture* sourceTexture(int width, int height);
    void destroyTextures();

    SDL_Renderer* renderer_;
    std::map<std::pair<int, int>, SDL_Texture*> sources_;  // one streaming texture a picture size
    SDL_Texture* upscaled_ = nullptr;
    int upscaledWidth_ = 0;
    int upscaledHeight_ = 0;
};

// The reference points into the map, so a new texture is stored by the assignment itself. A failed
// creation leaves null in the entry, and the next call with that size tries again.
SDL_Texture* TexturePresenter::sourceTexture(int width, int height) {
    SDL_Texture*& texture = sources_[{width, height}];
    if (!texture) texture = createTexture(renderer_, SDL_TEXTUREACCESS_STREAMING, width, height, SDL_ScaleModeNearest);
    return texture;
}

void TexturePresenter::destroyTextures() {
    for (auto& [size, texture] : sources_) {
        if (texture) SDL_DestroyTexture(texture);
    }
    sources_.clear();
    if (upscaled_) SDL_DestroyTexture(upscaled_);
    upscaled_ = nullptr;
    // Sizes of 0 make the next show see a difference and create the upscaled texture again.
    upscaledWidth_ = upscaledHeight_ = 0;
}

void TexturePresenter::show(const ArgbPicture& picture, RgbShot* shot) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    // Back to the window itself, so that the clear blackens the bars around the picture too.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const PictureRect rect = aspectRectangle(width, height);
    const SDL_Rect destination{rect.x, rect.y, rect.width, rect.height};
    SDL_Texture* source = sourceTexture(picture.width, picture.height);
    // With an empty rectangle, no texture or a failed upload, only the black window is presented
    // and the shot stays as the caller passed it.
    if (destination.w > 0 && destination.h > 0 && source &&
        SDL_UpdateTexture(source, nullptr, picture.pixels.data(), picture.width * 4) == 0) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        // Width and height get separate factors, each limited by the renderer's largest texture in
        // that direction.
        const int upscaledWidth = picture.width * upscaleFactor(picture.width, destination.w, info.max_texture_width);
        const int upscaledHeight =
            picture.height * upscaleFactor(picture.height, destination.h, info.max_texture_height);
        // The size is noted even if the creation fails, so a renderer that cannot make the texture
        // is not asked again for every picture, only after a change of size or a device reset.
        if (upscaledWidth != upscaledWidth_ || upscaledHeight != upscaledHeight_) {
            if (upscaled_) SDL_DestroyTexture(upscaled_);
            upscaled_ = createTexture(renderer_, SDL_TEXTUREACCESS_TARGET, upscaledWidth, upscaledHeight,
                                      SDL_ScaleModeLinear);
            upscaledWidth_ = upscaledWidth;
            upscaledHeight_ = upscaledHeight;
        }
        if (upscaled_ && SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
            SDL_RenderCopy(renderer_, source, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, upscaled_, nullptr, &destination);
        } else {
            // A renderer without render targets still shows the picture, unfiltered.
            SDL_RenderCopy(renderer_, source, nullptr, &destination);
        }
        if (shot) {
            // Read before the present, while the drawn picture is still in the back buffer.
            shot->width = destination.w;
            shot->height = destination.h;
            // Three bytes a pixel without padding between rows, which is why the pitch below is
            // the width times 3.
            shot->rgb.resize(static_cast<std::size_t>(destination.w) * destination.h * 3);
            if (SDL_RenderReadPixels(renderer_, &destination, SDL_PIXELFORMAT_RGB24, shot->rgb.data(),
                                     destination.w * 3) != 0) {
                // Empty pixels tell the caller that the reading failed; takeScreenshot then falls
                // back on the unscaled picture.
                shot->rgb.clear();
            }
        }
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace

std::unique_ptr<Presenter> makeTexturePresenter(SDL_Window* window) {
    // No PRESENTVSYNC: a present waiting for the display would hold up the window's events.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    // Second choice: whatever renderer SDL can make, even one without render targets, which show
    // copes with. Null leaves the caller to use another presenter.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return nullptr;
    return std::make_unique<TexturePresenter>(renderer);
}

}  // namespace rvx
