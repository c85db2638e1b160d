#include "platform/sdl/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace rvx {

// A window manager that follows the desktop conventions names its check window in this property
// of the root window; SDL's own fullscreen relies on that same manager.
bool windowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          AnyPropertyType, &type, &format, &items, &left, &data);
    if (data) XFree(data);
    return status == Success && type != None && items > 0;
#else
    (void)window;
    return true;
#endif
}

}  // namespace rvx
