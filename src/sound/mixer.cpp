#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace rvx::sound {
namespace {

// An event's sound at full scale, alone, peaks at half of full scale: two at once reach the knee.
constexpr float EventGain = 0.5f;
// The near and far side of a player's sounds, and both sides of the menus' (about the same power).
constexpr float NearGain = 1.0f, FarGain = 0.25f, CentreGain = 0.7f;
// The rotor's level and pitch from idle (speed 0, still flying) to full speed.
constexpr float RotorIdleLevel = 0.12f, RotorFullLevel = 0.3f;
constexpr float RotorIdlePitch = 0.7f, RotorFullPitch = 1.3f;
// The share of the way to its new level and pitch a rotor goes each output frame: a time constant
// of 40 ms.
const float RotorFollow = static_cast<float>(1 - std::exp(-1.0 / (0.040 * Mixer::OutputRate)));
// Below this a fading rotor is silent.
constexpr float RotorSilent = 1e-5f;

// The limiter, in output units: unchanged up to the knee, then a tanh curve that leaves the knee
// at slope 1 and approaches Ceiling, one step under full scale, without reaching it.
constexpr float FullScale = 32767.0f;
constexpr float Knee = 0.7f * FullScale;
constexpr float Ceiling = FullScale - 1;

constexpr std::uint64_t FixedOne = std::uint64_t{1} << 32;
// An event's step through its sample per output frame, 32.32.
constexpr std::uint64_t EventStep = (std::uint64_t{SampleRate} << 32) / Mixer::OutputRate;
constexpr double RotorStepPerPitch = static_cast<double>(SampleRate) / Mixer::OutputRate;

std::pair<float, float> panOf(int player) {
    if (player == 1) return {NearGain, FarGain};
    if (player == 2) return {FarGain, NearGain};
    return {CentreGain, CentreGain};
}

float limited(float value) {
    const float size = std::fabs(value);
    if (size <= Knee) return value;
    const float over = Knee + (Ceiling - Knee) * std::tanh((size - Knee) / (Ceiling - Knee));
    return value < 0 ? -over : over;
}

}  // namespace

void Mixer::setSound(Event event, Sample sample) {
    const auto index = static_cast<std::size_t>(event);
    if (index >= sounds_.size()) return;
    if (!sample.frames.empty()) sample.frames.push_back(0);  // where its last frame leads
    sounds_[index] = std::move(sample);
}

void Mixer::setRotor(Sample loop) {
    if (!loop.frames.empty()) loop.frames.push_back(loop.frames.front());  // where its last frame leads
    rotorLoop_ = std::move(loop);
}

void Mixer::play(Happening happening) {
    std::lock_guard lock(mutex_);
    if (pendingCount_ == PendingCapacity) {
        pendingFirst_ = (pendingFirst_ + 1) % PendingCapacity;
        --pendingCount_;
    }
    pending_[static_cast<std::size_t>((pendingFirst_ + pendingCount_) % PendingCapacity)] = happening;
    ++pendingCount_;
}

void Mixer::setRotor(int player, double speed) {
    if (player != 1 && player != 2) return;
    speed = speed > 0 ? std::min(speed, 1.0) : 0.0;  // NaN too is silent
    std::lock_guard lock(mutex_);
    rotorSpeed_[static_cast<std::size_t>(player - 1)] = speed;
}

void Mixer::setMuted(bool muted) {
    std::lock_guard lock(mutex_);
    muted_ = muted;
}

void Mixer::start(const Happening& happening) {
    const auto index = static_cast<std::size_t>(happening.event);
    if (index >= sounds_.size() || sounds_[index].frames.empty()) return;
    Voice* free = nullptr;
    Voice* oldest = nullptr;
    for (Voice& voice : voices_) {
        if (!voice.frames) {
            if (!free) free = &voice;
            continue;
        }
        if (voice.event == happening.event && voice.player == happening.player && voice.age < RepeatFrames) return;
        if (!oldest || voice.order < oldest->order) oldest = &voice;
    }
    if (!free) {
        // The oldest gives way: the rest of it, faded out, goes into the tail.
        mixVoice(*oldest, tail_.data(), FadeFrames, true);
        oldest->frames = nullptr;
        free = oldest;
    }
    const std::vector<std::int16_t>& frames = sounds_[index].frames;
    const auto [left, right] = panOf(happening.player);
    *free = Voice{};
    free->frames = frames.data();
    free->length = static_cast<std::uint32_t>(std::min<std::size_t>(frames.size() - 1, std::numeric_limits<std::int32_t>::max()));
    free->left = EventGain * left;
    free->right = EventGain * right;
    free->event = happening.event;
    free->player = happening.player;
    free->order = nextOrder_++;
}

void Mixer::mixVoice(Voice& voice, float* into, int frames, bool fading) {
    // The frames it has left: while its position is inside the sample. Each stored sample ends
    // with one more frame, zero, so the last frame leads towards zero and needs no test.
    const std::uint64_t end = std::uint64_t{voice.length} << 32;
    const std::uint64_t left = end > voice.position ? (end - voice.position + EventStep - 1) / EventStep : 0;
    const int count = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(frames), left));
    const std::int16_t* samples = voice.frames;
    std::uint64_t position = voice.position;
    const float scale = 1.0f / 32768, toLeft = voice.left * scale, toRight = voice.right * scale;
    const float toFraction = 1.0f / static_cast<float>(FixedOne);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(position >> 32);
        const float a = samples[at], b = samples[at + 1];
        float value = a + (b - a) * (static_cast<float>(static_cast<std::uint32_t>(position)) * toFraction);
        if (fading) value *= static_cast<float>(frames - 1 - i) / static_cast<float>(frames);
        into[2 * i] += value * toLeft;
        into[2 * i + 1] += value * toRight;
        position += EventStep;
    }
    if (count < frames) {
        voice.frames = nullptr;
        return;
    }
    voice.position = position;
    voice.age = std::min(voice.age + frames, RepeatFrames);
}

void Mixer::mixRotor(Rotor& rotor, float left, float right, float* into, int frames) {
    if (rotor.level == 0 && rotor.targetLevel == 0) return;
    const std::int16_t* loop = rotorLoop_.frames.data();
    const auto length = static_cast<double>(rotorLoop_.frames.size() - 1);  // without the repeated first frame
    const float scale = 1.0f / 32768;
    double position = rotor.position;
    float level = rotor.level, pitch = rotor.pitch;
    for (int i = 0; i < frames; ++i) {
        const auto at = static_cast<std::size_t>(position);
        const float a = loop[at], b = loop[at + 1];
        const float value = (a + (b - a) * static_cast<float>(position - static_cast<double>(at))) * scale * level;
        into[2 * i] += value * left;
        into[2 * i + 1] += value * right;
        level += (rotor.targetLevel - level) * RotorFollow;
        pitch += (rotor.targetPitch - pitch) * RotorFollow;
        position += pitch * RotorStepPerPitch;
        if (position >= length) position -= length;
    }
    if (rotor.targetLevel == 0 && level < RotorSilent) level = 0;
    rotor.position = position;
    rotor.level = level;
    rotor.pitch = pitch;
}

void Mixer::mixChunk(std::int16_t* stereo, int frames) {
    float* sum = sum_.data();
    const auto samples = static_cast<std::size_t>(2 * frames);
    std::fill_n(sum, samples, 0.0f);

    // What is left of voices that gave way, then the tail moves on.
    const int fading = std::min(frames, FadeFrames);
    for (int i = 0; i < 2 * fading; ++i) sum[i] += tail_[static_cast<std::size_t>(i)];
    std::copy(tail_.begin() + 2 * fading, tail_.end(), tail_.begin());
    std::fill(tail_.end() - 2 * fading, tail_.end(), 0.0f);

    for (Voice& voice : voices_) {
        if (voice.frames) mixVoice(voice, sum, frames, false);
    }
    if (!rotorLoop_.frames.empty()) {
        for (int p = 0; p < 2; ++p) {
            const auto [left, right] = panOf(p + 1);
            mixRotor(rotors_[static_cast<std::size_t>(p)], left, right, sum, frames);
        }
    }

    if (master_ == masterTarget_ && master_ == 0) {
        std::memset(stereo, 0, samples * sizeof *stereo);
        return;
    }
    const float masterStep = 1.0f / FadeFrames;
    for (int i = 0; i < frames; ++i) {
        if (master_ != masterTarget_) {
            master_ = masterTarget_ > master_ ? std::min(masterTarget_, master_ + masterStep)
                                              : std::max(masterTarget_, master_ - masterStep);
        }
        const float gain = master_ * FullScale;
        for (int c = 0; c < 2; ++c) {
            stereo[2 * i + c] = static_cast<std::int16_t>(std::lrint(limited(sum[2 * i + c] * gain)));
        }
    }
}

void Mixer::mix(std::int16_t* stereo, int frames) {
    std::array<Happening, PendingCapacity> starts;
    int startCount = 0;
    std::array<double, 2> speeds{};
    bool muted = false;
    {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < pendingCount_; ++i) {
            starts[static_cast<std::size_t>(i)] = pending_[static_cast<std::size_t>((pendingFirst_ + i) % PendingCapacity)];
        }
        startCount = pendingCount_;
        pendingFirst_ = pendingCount_ = 0;
        speeds = rotorSpeed_;
        muted = muted_;
    }
    for (int i = 0; i < startCount; ++i) start(starts[static_cast<std::size_t>(i)]);
    for (std::size_t p = 0; p < rotors_.size(); ++p) {
        Rotor& rotor = rotors_[p];
        const auto speed = static_cast<float>(speeds[p]);
        if (speed > 0) {
            rotor.targetLevel = RotorIdleLevel + (RotorFullLevel - RotorIdleLevel) * speed;
            rotor.targetPitch = RotorIdlePitch + (RotorFullPitch - RotorIdlePitch) * speed;
            if (rotor.level == 0) rotor.pitch = rotor.targetPitch;  // from silence at its own pitch
        } else {
            rotor.targetLevel = 0;  // fades out at the pitch it had
        }
    }
    masterTarget_ = muted ? 0.0f : 1.0f;
    if (!mixedYet_) master_ = masterTarget_;
    mixedYet_ = true;

    while (frames > 0) {
        const int chunk = std::min(frames, ChunkFrames);
        mixChunk(stereo, chunk);
        stereo += 2 * chunk;
        frames -= chunk;
    }
}

}  // namespace rvx::sound
