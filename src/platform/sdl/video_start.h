// Starting SDL's video on a driver that can show a window, and asking what SDL's renderer would
// draw with on this machine.
#pragma once

#include <optional>
#include <string>

namespace rvx {

// Starts SDL's video on the first driver that shows a window, SDL_VIDEODRIVER's if it is set.
// Drivers that draw nowhere do not count, and a driver that cannot connect without telling the
// whole terminal so (Wayland without XDG_RUNTIME_DIR) is not tried: when no display is usable,
// our own message is the only one. With DISPLAY set, a refusal is tried again for a moment (an idle
// X server turns connections away while it resets). The driver's name, or nothing with the reason
// in `why`.
std::optional<std::string> startVideo(std::string& why);

// Starts SDL's audio on the first driver that can reach a sound device, SDL_AUDIODRIVER's if it
// is set. Drivers that write nowhere (dummy, disk) are not tried unasked, nor those whose libraries
// would tell the terminal they found no device: ALSA and sndio without /dev/snd, JACK without a
// server named, OSS without /dev/dsp. The driver's name, or nothing with the reason in `why`.
std::optional<std::string> startAudio(std::string& why);

// What SDL's own renderer for a window on this display turns out to be.
struct RendererProbe {
    std::string sdlName;     // "opengl", "software", ...; empty: no renderer could be made
    std::string glRenderer;  // the OpenGL renderer string, for renderers on OpenGL
};

// A renderer that only emulates a graphics card on the CPU.
bool drawsInSoftware(const RendererProbe& probe);

// Starts the video as startVideo does and asks in this process; an empty sdlName when no
// renderer could be made.
RendererProbe askRendererHere();

// Asks without leaving the OpenGL driver loaded for the question in this process's memory when
// the answer is "software": on Linux in a child process (so call it before any thread is
// started), on Windows, which has no fork and whose drivers unload, here. Nothing when no answer
// came within a few seconds.
std::optional<RendererProbe> probeRenderer();

}  // namespace rvx
