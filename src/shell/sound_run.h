// The sound of a run: the observer at the start of every pass, the sound log, and the mixer the
// window plays. Headless there is no mixer; the log is written either way.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/game.h"
#include "sound/mixer.h"
#include "sound/sound_observer.h"

namespace rvx {

class SoundRun {
public:
    // logPath empty: no log; mixer null: nothing heard. Throws ProgramEnd{1} when the log cannot
    // be written.
    SoundRun(const std::filesystem::path& logPath, std::shared_ptr<sound::Mixer> mixer);
    ~SoundRun();
    SoundRun(const SoundRun&) = delete;
    SoundRun& operator=(const SoundRun&) = delete;

    void pass(const Game& game, Scene scene, long pass);

private:
    sound::SoundObserver observer_;
    std::FILE* log_ = nullptr;
    std::shared_ptr<sound::Mixer> mixer_;
};

// The mixer with the data folder's sounds; a sound whose file is missing stays silent, one that
// cannot be read is named on stderr.
std::shared_ptr<sound::Mixer> mixerWithSounds(const std::filesystem::path& dataDir);

// The platform's pass watcher for a run's sound; nothing when there is neither log nor mixer.
std::function<void(Scene, long)> soundWatcherOf(const std::filesystem::path& logPath,
                                                std::shared_ptr<sound::Mixer> mixer, Game** game);

}  // namespace rvx
