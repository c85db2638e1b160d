// The game's sounds, each made in code from the building blocks: the same every time.
#pragma once

#include "sound/sample.h"
#include "sound/sound_event.h"

namespace rvx::sounds {

// Half a second of rotor that loops seamlessly: chops of filtered noise 24 times a second over a
// low hum, starting (and so ending) near silence. The mixer plays it faster or slower.
sound::Sample makeRotorLoop();

// The sound an event plays once: it starts and ends at zero and peaks below full scale.
sound::Sample makeEventSound(sound::Event event);

}  // namespace rvx::sounds
