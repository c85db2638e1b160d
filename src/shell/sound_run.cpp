/*
 * Turns what happens in the game into sounds and log lines. Two routes meet in one output step:
 * the passes, where an observer compares the game with its last look, and the events a net match
 * confirms. Log and mixer are each optional, and an event goes to whichever is there. The
 * functions at the end build these parts for a run, with one mixer shared between the side that
 * starts sounds and the audio source that mixes them.
 */
#include "shell/sound_run.h"

#include <iostream>

#include "platform/errors.h"
#include "platform/os.h"
#include "sound/sound_settings.h"
#include "sound/wav_file.h"

namespace rvx {

SoundRun::SoundRun(const std::filesystem::path& logPath, std::shared_ptr<sound::Mixer> mixer)
    : mixer_(std::move(mixer)) {
    if (logPath.empty()) return;
    log_ = os::openFile(logPath, "w");
    if (!log_) throw ProgramEnd{1, "rotorvex: cannot write the sound log " + os::textOf(logPath)};
}

SoundRun::~SoundRun() {
    if (log_) std::fclose(log_);
}

namespace {

// Told by exclusion: an event added later counts as play, and is held back from the passes of net
// matches, unless it is named here.
bool isPlayEvent(sound::Event event) {
    return event != sound::Event::menuMove && event != sound::Event::menuChoose && event != sound::Event::saved;
}

class MixerAudio : public AudioSource {
public:
    explicit MixerAudio(std::shared_ptr<sound::Mixer> mixer) : mixer_(std::move(mixer)) {}
    void mix(std::int16_t* stereo, int frames) override { mixer_->mix(stereo, frames); }
    void setMuted(bool muted) override { mixer_->setMuted(muted); }

private:
    std::shared_ptr<sound::Mixer> mixer_;
};

}  // namespace

void SoundRun::pass(const Game& game, Scene scene, long pass) {
    // The observer looks even when its events are dropped below, so that its last look stays
    // current and the rotor speeds can be read from it.
    std::vector<sound::Happening> events = observer_.observe(game, scene);
    // Play events come from the last look and this one: from a net match when either was in one.
    if (netPlay_ || lastPassInNetPlay_) {
        std::erase_if(events, [](const sound::Happening& h) { return isPlayEvent(h.event); });
    }
    // Updated only after the test above: with net play on in pass 7 and off in pass 8, pass 8 is
    // still filtered and pass 9 is the first to give play events.
    lastPassInNetPlay_ = netPlay_;
    lastPass_ = pass;
    give(events, pass);
    if (mixer_) {
        for (int player = 1; player <= 2; ++player) mixer_->setRotor(player, observer_.rotorSpeed(player));
    }
}

void SoundRun::confirmed(const std::vector<sound::Happening>& events) { give(events, lastPass_); }

void SoundRun::give(const std::vector<sound::Happening>& events, long pass) {
    for (const sound::Happening& happening : events) {
        if (log_) {
            const std::string_view name = sound::nameOf(happening.event);
            // A string view need not end in a zero byte, so its length goes along as the
            // precision.
            std::fprintf(log_, "%ld %.*s %d\n", pass, static_cast<int>(name.size()), name.data(), happening.player);
        }
        if (mixer_) mixer_->play(happening);
    }
    if (log_ && !events.empty()) std::fflush(log_);
}

std::shared_ptr<sound::Mixer> mixerWithSounds(const std::filesystem::path& dataDir) {
    auto mixer = std::make_shared<sound::Mixer>();
    const auto load = [&](const std::string& file) -> sound::Sample {
        const std::filesystem::path path = dataDir / file;
        // With an error code, exists reports failure without throwing; a path that cannot be
        // checked counts as missing.
        std::error_code missing;
        if (!std::filesystem::exists(path, missing)) return {};
        std::string error;
        std::optional<sound::Sample> sample = sound::readWav(path, error);
        if (!sample) {
            std::cerr << "rotorvex: no sound from " << os::textOf(path) << ": " << error << std::endl;
            return {};
        }
        return std::move(*sample);
    };
    for (int i = 0; i < sound::EventCount; ++i) {
        const auto event = static_cast<sound::Event>(i);
        mixer->setSound(event, load(sound::fileOf(event)));
    }
    mixer->setRotor(load(std::string(sound::RotorFile)));
    return mixer;
}

std::shared_ptr<AudioSource> mixerAsAudio(std::shared_ptr<sound::Mixer> mixer) {
    return std::make_shared<MixerAudio>(std::move(mixer));
}

std::function<void(bool muted)> soundSettingKeeper(const std::filesystem::path& path) {
    return [path](bool muted) {
        if (!sound::writeSoundOn(path, !muted)) {
            std::cerr << "rotorvex: cannot keep the sound setting in " << os::textOf(path) << std::endl;
        }
    };
}

std::shared_ptr<SoundRun> soundRunOf(const std::filesystem::path& logPath, std::shared_ptr<sound::Mixer> mixer) {
    if (logPath.empty() && !mixer) return nullptr;
    return std::make_shared<SoundRun>(logPath, std::move(mixer));
}

std::function<void(Scene, long)> soundWatcherOf(std::shared_ptr<SoundRun> sound, Game** game) {
    if (!sound) return {};
    // Passes before the Game is made find null here and are skipped, leaving the observer and the
    // last pass number untouched.
    return [sound, game](Scene scene, long pass) {
        if (*game) sound->pass(**game, scene, pass);
    };
}

}  // namespace rvx
