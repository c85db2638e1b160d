/*
 * Brings up SDL's video and audio by walking the drivers SDL was built with, passing over those
 * that could not serve, unless the environment names one. startVideo() repeats such a walk while
 * an X display may still be resetting. askRendererHere() then makes a hidden window to learn what
 * a renderer would draw with, and drawsInSoftware() judges that answer. Where a start fails, the
 * reason is left in why.
 */
#include "platform/sdl/video_start.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

namespace rvx {
namespace {

// An X server with no other client resets itself when its last client leaves, and turns away
// whoever connects while it does. Our own renderer probe is such a client, just before the window
// opens, so on a bare X server (a kiosk, a virtual display) a refused display is asked again for
// this long before the game gives up on it.
constexpr auto DisplayRetryTime = std::chrono::seconds(2);
constexpr auto DisplayRetryStep = std::chrono::milliseconds(50);

bool drawsNowhere(std::string_view driver) {
    // These drivers can start without any display, so a successful SDL start alone does not prove
    // that a window will be seen. No name at all counts the same.
    return driver.empty() || driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool startDriver(const char* driver) {
    // At override priority the hint also wins over an SDL_VIDEODRIVER that is set but empty, which
    // environmentSet() treats as unset.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* current = SDL_GetCurrentVideoDriver();
    if (current && !drawsNowhere(current)) return true;
    // SDL counts the starts of a subsystem: without this, the next start would only raise the
    // count and keep the unwanted driver.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<std::string> startVideoOnce(std::string& why) {
    // A driver named by the user is the only one tried; its failure does not lead on to the list
    // below.
    if (environmentSet("SDL_VIDEODRIVER")) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = SDL_GetError();
            return std::nullopt;
        }
        const char* current = SDL_GetCurrentVideoDriver();
        if (current && !drawsNowhere(current)) return std::string(current);
        why = "SDL could only start its \"" + std::string(current ? current : "") + "\" video driver";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return std::nullopt;
    }
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        if (drawsNowhere(driver)) continue;
        if (driver == "wayland" && !environmentSet("XDG_RUNTIME_DIR")) continue;
        if (driver == "x11" && !environmentSet("DISPLAY")) continue;
        if (startDriver(driver.c_str())) return driver;
    }
    why = environmentSet("DISPLAY") ? "cannot open the display " + std::string(std::getenv("DISPLAY"))
                                    : "DISPLAY is not set";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> startVideo(std::string& why) {
    // Video starts and stops the events along with itself. Holding them here keeps them running
    // while refused drivers come and go.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        why = SDL_GetError();
        return std::nullopt;
    }
    const auto giveUp = std::chrono::steady_clock::now() + DisplayRetryTime;
    for (;;) {
        std::optional<std::string> driver = startVideoOnce(why);
        // The time is checked after a try, so there is at least one. Refusals that come at once
        // allow about 40 rounds, 50 ms apart in 2 s, and why keeps the reason of the last.
        if (driver || !environmentSet("DISPLAY") || std::chrono::steady_clock::now() > giveUp) return driver;
        std::this_thread::sleep_for(DisplayRetryStep);
    }
}

RendererProbe askRendererHere() {
    RendererProbe probe;
    std::string why;
    if (!startVideo(why)) return probe;
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    // The accelerated flag keeps SDL from falling back on its own software renderer. A refusal
    // leaves sdlName empty, which drawsInSoftware() counts as software.
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name) {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned GlRenderer = 0x1F01;
        probe.sdlName = info.name;
        // A prefix test, so that "opengles2" is asked as well as "opengl". The question needs a
        // current OpenGL context, so it comes before the renderer is destroyed.
        if (probe.sdlName.rfind("opengl", 0) == 0) {
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const unsigned char* text = getString ? getString(GlRenderer) : nullptr;
            if (text) probe.glRenderer = reinterpret_cast<const char*>(text);
        }
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    return probe;
}

namespace {

bool exists(const char* path) {
    std::error_code error;
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    return std::filesystem::exists(path, error);
}

bool audioDriverCanBeTried(const std::string& driver) {
    if (driver == "dummy" || driver == "disk") return false;
    // sndio without its server opens the ALSA devices itself.
    if (driver == "alsa" || driver == "sndio") return exists("/dev/snd");
    if (driver == "dsp") return exists("/dev/dsp");
    if (driver == "jack") return environmentSet("JACK_DEFAULT_SERVER");
    return true;
}

}  // namespace

std::optional<std::string> startAudio(std::string& why) {
    // A driver the user names is taken as it is, even one that audioDriverCanBeTried() would pass
    // over.
    if (environmentSet("SDL_AUDIODRIVER")) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return std::nullopt;
        }
        const char* current = SDL_GetCurrentAudioDriver();
        return std::string(current ? current : "");
    }
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string driver = SDL_GetAudioDriver(i);
        if (!audioDriverCanBeTried(driver)) continue;
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return driver;
    }
    why = "no audio device";
    return std::nullopt;
}

bool drawsInSoftware(const RendererProbe& probe) {
    if (probe.sdlName.empty() || probe.sdlName == "software") return true;
    // The string usually carries more than the name, so "llvmpipe (LLVM, 256 bits)" has to match
    // by search. Renderers outside OpenGL leave it empty and count as hardware, unless SDL's name
    // has already settled it.
    const std::string gl = lowercase(probe.glRenderer);
    for (const char* emulator : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader",
                                 "lavapipe", "microsoft basic render", "gdi generic"}) {
        if (gl.find(emulator) != std::string::npos) return true;
    }
    return false;
}

}  // namespace rvx
