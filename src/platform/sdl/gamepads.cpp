/*
 * Turns SDL controller events into calls on keys_, with open_ as the record of the pads in use. An
 * added device is opened and connected under its joystick instance id, its button and stick events
 * are passed on under the same id, and removal or stop undoes both steps.
 */
#include "platform/sdl/gamepads.h"

#include <SDL.h>

#include <optional>

namespace rvx {
namespace {

std::optional<PadControl> controlOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadControl::up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadControl::down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadControl::left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadControl::right;
        case SDL_CONTROLLER_BUTTON_A: return PadControl::fire;  // the south button on every layout
        case SDL_CONTROLLER_BUTTON_START: return PadControl::start;
        default: return std::nullopt;
    }
}

}  // namespace

Gamepads::~Gamepads() { stop(); }

void Gamepads::stop() {
    // Pads are closed before their subsystem quits. With open_ emptied and started_ false, a
    // second call, such as the destructor's after an explicit stop, does nothing.
    for (auto& [id, controller] : open_) {
        keys_.disconnect(id);
        SDL_GameControllerClose(controller);
    }
    open_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

bool Gamepads::start() {
    // SDL counts the starts of a subsystem, so a repeated call must not start it again: stop quits
    // it once.
    if (!started_) started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return started_;
}

bool Gamepads::handle(const SDL_Event& event) {
    switch (event.type) {
        // In an added event "which" is a device index; in the removed, button and axis events it
        // is an instance id. That is why open and close take different numbers.
        case SDL_CONTROLLERDEVICEADDED: open(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: close(event.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto control = controlOf(event.cbutton.button)) {
                keys_.button(event.cbutton.which, *control, event.type == SDL_CONTROLLERBUTTONDOWN);
            }
            // A button without a game control is still a pad's event, so it counts as handled.
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                keys_.stick(event.caxis.which, PadStick::x, event.caxis.value);
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                keys_.stick(event.caxis.which, PadStick::y, event.caxis.value);
            }
            return true;
        default: return false;
    }
}

void Gamepads::open(int deviceIndex) {
    // SDL announces the pads present at start-up once more when the subsystem starts.
    const int instanceId = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL also counts the opens of a pad, while close undoes one, so a pad already in open_ is
    // left alone.
    if (instanceId < 0 || open_.count(instanceId)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    open_[instanceId] = controller;
    keys_.connect(instanceId);
}

void Gamepads::close(int instanceId) {
    auto it = open_.find(instanceId);
    if (it == open_.end()) return;
    keys_.disconnect(instanceId);
    SDL_GameControllerClose(it->second);
    open_.erase(it);
}

}  // namespace rvx
