// The sound of a run: the observer at the start of every pass, the sound log, and the mixer the
// window plays. Headless there is no mixer; the log is written either way. In a net match the
// play events come from the frames the rollback session confirms, the passes give the menus'.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/audio_source.h"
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

    // While a net match plays, and at the first pass after it, the passes' own play events are
    // left out: they would be of frames that may still be corrected. The rotors still follow the
    // passes, as the screen does.
    void setNetPlay(bool on) { netPlay_ = on; }
    // A net match's confirmed events, logged with the latest pass and heard.
    void confirmed(const std::vector<sound::Happening>& events);

private:
    void give(const std::vector<sound::Happening>& events, long pass);

    sound::SoundObserver observer_;
    std::FILE* log_ = nullptr;
    std::shared_ptr<sound::Mixer> mixer_;
    bool netPlay_ = false;
    bool lastPassInNetPlay_ = false;  // the observer's last look was at a net match
    long lastPass_ = 0;
};

// The mixer with the data folder's sounds; a sound whose file is missing stays silent, one that
// cannot be read is named on stderr.
std::shared_ptr<sound::Mixer> mixerWithSounds(const std::filesystem::path& dataDir);

// The mixer as what a window or a page plays.
std::shared_ptr<AudioSource> mixerAsAudio(std::shared_ptr<sound::Mixer> mixer);

// Keeps the sound on or off, as the player turned it, in the settings file at `path`; a failure
// is named on stderr.
std::function<void(bool muted)> soundSettingKeeper(const std::filesystem::path& path);

// A run's sound; none when there is neither log nor mixer.
std::shared_ptr<SoundRun> soundRunOf(const std::filesystem::path& logPath, std::shared_ptr<sound::Mixer> mixer);

// The platform's pass watcher for a run's sound; nothing without one.
std::function<void(Scene, long)> soundWatcherOf(std::shared_ptr<SoundRun> sound, Game** game);

}  // namespace rvx
