// The renderer probe on Windows, in this process: there is no fork, and SDL unloads the driver
// it loaded for the question when the video stops again.
#include <SDL.h>

#include "platform/sdl/video_start.h"

namespace rvx {

std::optional<RendererProbe> probeRenderer() {
    const RendererProbe probe = askRendererHere();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return probe;
}

}  // namespace rvx
