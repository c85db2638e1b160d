// The SDL game controllers: opened as they are plugged in, closed as they go, and their buttons
// and left stick turned into the players' keys.
#pragma once

#include <map>

#include "platform/gamepad_keys.h"

union SDL_Event;
struct _SDL_GameController;

namespace rvx {

class Gamepads {
public:
    explicit Gamepads(KeyStaging& staging) : keys_(staging) {}
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's game controller support; false (and no pads) where it cannot start. Pads that
    // are already plugged in arrive as events like any pad plugged in later.
    bool start();
    // Closes every pad and SDL's game controller support (before SDL itself goes).
    void stop();
    // True when the event was a pad's.
    bool handle(const SDL_Event& event);
    // The window lost the keyboard, and with it the staged keys.
    void forgetHeld() { keys_.forgetHeld(); }
    int playerOf(int instanceId) const { return keys_.playerOf(instanceId); }

private:
    void open(int deviceIndex);
    void close(int instanceId);

    GamepadKeys keys_;
    std::map<int, _SDL_GameController*> open_;  // by joystick instance id
    bool started_ = false;
};

}  // namespace rvx
