// Whether a window manager looks after the window: without one (a bare X server, a kiosk) the
// fullscreen request goes unanswered, and the window has to cover the display itself.
#pragma once

struct SDL_Window;

namespace rvx {

// True unless the window is on an X server where no window manager announces itself.
bool windowManagerRuns(SDL_Window* window);

}  // namespace rvx
