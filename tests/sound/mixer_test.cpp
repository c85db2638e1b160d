// The mixer heard from outside: what comes out of mix() for synthetic sounds made here (sines,
// square bursts, soft-edged plateaus): pitch and length after resampling, the sum below the knee
// and the soft limit above it, no clicks, the pan, the rotor following its speed, muting, voices
// ending, the oldest voice giving way and a start repeated in one frame heard once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "sound/mixer.h"

namespace rvx::sound {
namespace {

constexpr int Rate = Mixer::OutputRate;
constexpr int FullScale = 32767;
constexpr int Left = 0, Right = 1;
constexpr Event AllEvents[] = {Event::shot, Event::hit,  Event::down,     Event::scrape,     Event::score, Event::flag,
                               Event::goal, Event::tag,  Event::menuMove, Event::menuChoose, Event::saved};

int framesOf(double seconds) { return static_cast<int>(std::lround(seconds * Rate)); }
int sampleFramesOf(double seconds) { return static_cast<int>(std::lround(seconds * SampleRate)); }

std::int16_t clampedSample(double value) {
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * FullScale));
}

// A sine, from zero unless it starts at another phase; amplitude 1 for full scale.
Sample sine(double hz, double seconds, double amplitude = 1, double phase = 0) {
    Sample sample;
    for (int i = 0; i < sampleFramesOf(seconds); ++i) {
        sample.frames.push_back(clampedSample(amplitude * std::sin(2 * std::numbers::pi * hz * i / SampleRate + phase)));
    }
    return sample;
}

// Full-scale square waves, the loudest a sample can be.
Sample squareBurst(double hz, double seconds) {
    Sample sample;
    for (int i = 0; i < sampleFramesOf(seconds); ++i) {
        sample.frames.push_back(clampedSample(std::sin(2 * std::numbers::pi * hz * (i + 0.5) / SampleRate) >= 0 ? 1 : -1));
    }
    return sample;
}

// Up from zero to a steady level, held, and down to zero again over `ramp` seconds at each end.
Sample plateau(double seconds, double level, double ramp) {
    Sample sample;
    const int n = sampleFramesOf(seconds), edge = sampleFramesOf(ramp);
    for (int i = 0; i < n; ++i) {
        const double rise = std::min({1.0, static_cast<double>(i) / edge, static_cast<double>(n - 1 - i) / edge});
        sample.frames.push_back(clampedSample(level * rise));
    }
    return sample;
}

// Interleaved L,R output.
struct Track {
    std::vector<std::int16_t> samples;

    int frames() const { return static_cast<int>(samples.size() / 2); }
    int at(int frame, int channel) const { return samples[static_cast<std::size_t>(2 * frame + channel)]; }
    template <typename F>
    void each(int from, int to, int channel, F f) const {
        for (int i = std::max(from, 0); i < std::min(to, frames()); ++i) f(at(i, channel));
    }
    double rms(int from, int to, int channel) const {
        double sum = 0;
        int n = 0;
        each(from, to, channel, [&](int v) { sum += static_cast<double>(v) * v, ++n; });
        return n ? std::sqrt(sum / n) : 0;
    }
    int peak(int from, int to, int channel) const {
        int most = 0;
        each(from, to, channel, [&](int v) { most = std::max(most, std::abs(v)); });
        return most;
    }
    int crossings(int from, int to, int channel) const {
        int count = 0, last = 0;
        each(from, to, channel, [&](int v) {
            if ((v > 0 && last < 0) || (v < 0 && last > 0)) ++count;
            if (v != 0) last = v;
        });
        return count;
    }
    int largestStep(int channel) const {
        int most = 0;
        for (int i = 1; i < frames(); ++i) most = std::max(most, std::abs(at(i, channel) - at(i - 1, channel)));
        return most;
    }
    bool silent(int from, int to) const {
        bool quiet = true;
        for (int c : {Left, Right}) each(from, to, c, [&](int v) { quiet = quiet && v == 0; });
        return quiet;
    }
};

// Mixes `frames` more frames onto the track, `block` frames a call, as the audio device asks.
void render(Mixer& mixer, Track& track, int frames, int block = 512) {
    const std::size_t first = track.samples.size();
    track.samples.resize(first + static_cast<std::size_t>(2 * frames));
    for (int done = 0; done < frames; done += block) {
        mixer.mix(track.samples.data() + first + 2 * done, std::min(block, frames - done));
    }
}

Track rendered(Mixer& mixer, int frames, int block = 512) {
    Track track;
    render(mixer, track, frames, block);
    return track;
}

TEST(Mixer, ASoundKeepsItsPitchAndLengthAtTheOutputRate) {
    // 90 periods in 0.2 s: 180 sign changes over 0.2 s of output, then nothing.
    Mixer mixer;
    mixer.setSound(Event::shot, sine(450, 0.2));
    mixer.play({Event::shot, 0});
    const Track track = rendered(mixer, framesOf(0.4));
    for (int c : {Left, Right}) {
        EXPECT_NEAR(track.crossings(0, framesOf(0.2), c), 180, 2);
        EXPECT_GT(track.peak(framesOf(0.19), framesOf(0.2), c), 1000);
    }
    EXPECT_TRUE(track.silent(framesOf(0.2) + 2, track.frames()));
}

TEST(Mixer, BelowTheKneeSoundsAddUp) {
    // Quiet sounds, together and alone: the mix is their sum, within rounding, and twice the
    // amplitude gives twice the output.
    auto heard = [](std::vector<Happening> plays, double amplitude) {
        Mixer mixer;
        mixer.setSound(Event::shot, sine(300, 0.3, amplitude));
        mixer.setSound(Event::hit, sine(710, 0.2, amplitude));
        for (const Happening& h : plays) mixer.play(h);
        return rendered(mixer, framesOf(0.4));
    };
    const Track shot = heard({{Event::shot, 1}}, 0.4), hit = heard({{Event::hit, 2}}, 0.4);
    const Track both = heard({{Event::shot, 1}, {Event::hit, 2}}, 0.4);
    const Track quieter = heard({{Event::shot, 1}, {Event::hit, 2}}, 0.2);
    ASSERT_GT(both.peak(0, both.frames(), Left), 4000);
    for (std::size_t i = 0; i < both.samples.size(); ++i) {
        ASSERT_NEAR(both.samples[i], shot.samples[i] + hit.samples[i], 1) << "sample " << i;
        ASSERT_NEAR(both.samples[i], 2 * quieter.samples[i], 3) << "sample " << i;
    }
}

TEST(Mixer, AboveTheKneeLoudnessIsBentSmoothlyNeverCut) {
    // A ramp from silence to its loudest over 1 s of output: alone it stays linear (the reference); eight
    // of them at once go to 2.8 times full scale and more. Up to 0.65 of full scale the mix is
    // the input; above it the output keeps rising with the input, stays under full scale, and
    // where the input reaches full scale it is still well under it (no clipping at the ceiling).
    auto ramps = [](int count) {
        Mixer mixer;
        for (int i = 0; i < count; ++i) {
            mixer.setSound(AllEvents[i], plateau(2.0, 1.0, 0.5));
            mixer.play({AllEvents[i], 0});
        }
        return rendered(mixer, framesOf(1.0));  // the sample's first half second
    };
    const Track alone = ramps(1), eight = ramps(8);
    ASSERT_GT(8 * alone.at(alone.frames() - 1, Left), 2 * FullScale);
    int last = 0;
    double outputAtFullScale = 0;
    for (int i = 0; i < eight.frames(); ++i) {
        const double input = 8.0 * alone.at(i, Left);
        const int output = eight.at(i, Left);
        if (input <= 0.65 * FullScale) {
            ASSERT_NEAR(output, input, 8) << "frame " << i;
        }
        ASSERT_GE(output, last) << "frame " << i;
        ASSERT_LT(output, FullScale) << "frame " << i;
        if (input <= FullScale) outputAtFullScale = output;
        last = output;
    }
    EXPECT_LT(outputAtFullScale, 0.97 * FullScale);
    EXPECT_GT(outputAtFullScale, 0.85 * FullScale);
    EXPECT_GT(last, outputAtFullScale + 0.02 * FullScale);
}

TEST(Mixer, TheLimiterBendsTheNegativeHalfAsThePositive) {
    // The eight loud ramps of the test above, and the same upside down: each frame the other's
    // mirror, above the knee too.
    auto ramps = [](double level) {
        Mixer mixer;
        for (int i = 0; i < 8; ++i) {
            mixer.setSound(AllEvents[i], plateau(2.0, level, 0.5));
            mixer.play({AllEvents[i], 0});
        }
        return rendered(mixer, framesOf(1.0));
    };
    const Track up = ramps(1.0), down = ramps(-1.0);
    ASSERT_GT(up.peak(0, up.frames(), Left), 0.9 * FullScale);
    for (std::size_t i = 0; i < up.samples.size(); ++i) {
        ASSERT_EQ(down.samples[i], -up.samples[i]) << "sample " << i;
    }
}

struct Pile {
    const char* name;
    std::function<void(Mixer&)> start;
    double longest;  // seconds of its longest sound
    double loudAtLeast;  // of full scale, somewhere in the mix
};

TEST(Mixer, NoPileOfSoundsReachesFullScaleAndAllOfThemEnd) {
    const Pile piles[] = {
        {"one loud sound",
         [](Mixer& m) {
             m.setSound(Event::shot, squareBurst(300, 0.3));
             m.play({Event::shot, 1});
         },
         0.3, 0.3},
        {"every event of every player at once",
         [](Mixer& m) {
             for (int e = 0; e < EventCount; ++e) m.setSound(AllEvents[e], sine(200 + 37 * e, 0.25 + 0.05 * e));
             for (int p = 0; p <= 2; ++p) {
                 for (Event e : AllEvents) m.play({e, p});
             }
         },
         0.75, 0.95},
        {"22 loud square bursts, one every 10 ms",
         [](Mixer& m) {
             for (int e = 0; e < EventCount; ++e) m.setSound(AllEvents[e], squareBurst(150 + 50 * e, 0.4));
             Track ignored;
             for (int p = 1; p <= 2; ++p) {
                 for (Event e : AllEvents) {
                     m.play({e, p});
                     render(m, ignored, framesOf(0.01));
                 }
             }
         },
         0.4, 0.95},
        {"both rotors at full speed and every event",
         [](Mixer& m) {
             m.setRotor(squareBurst(210, 0.2));
             m.setRotor(1, 1.0);
             m.setRotor(2, 1.0);
             for (int e = 0; e < EventCount; ++e) m.setSound(AllEvents[e], squareBurst(100 + 90 * e, 0.5));
             for (int p = 0; p <= 2; ++p) {
                 for (Event e : AllEvents) m.play({e, p});
             }
         },
         0.5, 0.95},
    };
    for (const Pile& pile : piles) {
        SCOPED_TRACE(pile.name);
        Mixer mixer;
        pile.start(mixer);
        Track track = rendered(mixer, framesOf(pile.longest));
        int loudest = 0;
        for (std::int16_t v : track.samples) {
            ASSERT_LT(std::abs(v), FullScale);
            loudest = std::max(loudest, std::abs(static_cast<int>(v)));
        }
        EXPECT_GT(loudest, pile.loudAtLeast * FullScale);
        // The rotors stop; after their fade and the last sound's end there is nothing left.
        mixer.setRotor(1, 0);
        mixer.setRotor(2, 0);
        track = rendered(mixer, framesOf(1.0));
        EXPECT_TRUE(track.silent(framesOf(0.6), track.frames()));
    }
}

// A track and the largest step between two frames that is no click in it.
struct Stepped {
    Track track;
    double bound;
};

struct ClickCase {
    const char* name;
    std::function<Stepped()> make;
};

TEST(Mixer, SoundsThatStartAndEndAtZeroDoNotClick) {
    const ClickCase cases[] = {
        {"a sine burst, alone and under another",
         [] {
             // A 100 Hz sine steps at most its peak times 2 pi 100 / OutputRate a frame.
             Mixer mixer;
             // Under the knee even where the two add up.
             mixer.setSound(Event::shot, sine(100, 0.2, 0.6));
             mixer.setSound(Event::hit, sine(100, 0.1, 0.6));
             mixer.play({Event::shot, 1});
             Track track = rendered(mixer, framesOf(0.05));
             mixer.play({Event::hit, 1});
             render(mixer, track, framesOf(0.3));
             const double peak = track.peak(0, track.frames(), Left);
             return Stepped{track, 1.1 * peak * 2 * std::numbers::pi * 100 / Rate + 2};
         }},
        {"17 soft plateaus: the oldest gives way while at its steady level",
         [] {
             // Quiet enough that 16 at once stay under the knee, where a step would show whole.
             Mixer mixer;
             mixer.setSound(Event::scrape, plateau(0.5, 0.1, 0.02));
             Track track;
             for (int i = 0; i < Mixer::MaxVoices + 1; ++i) {
                 mixer.play({Event::scrape, 0});
                 render(mixer, track, 1000);
             }
             render(mixer, track, framesOf(0.6));
             const double oneVoice = track.at(950, Left);  // the first, alone at its level
             return Stepped{track, oneVoice / 8};
         }},
        {"a rotor starting, changing speed and stopping",
         [] {
             // Its steps stay those of its sine at full speed, the highest pitch and level.
             Mixer mixer;
             // Four whole periods, a seamless loop, from a peak: the seam is no click either.
             mixer.setRotor(sine(210, 4.0 / 210, 1, std::numbers::pi / 2));
             mixer.setRotor(2, 1.0);
             Track track = rendered(mixer, framesOf(0.5));
             const int from = framesOf(0.3), to = framesOf(0.5);
             const double hz = track.crossings(from, to, Right) / 2.0 / 0.2;
             const double peak = track.peak(from, to, Right);
             for (double speed : {0.3, 1.0, 0.0, 0.6, 0.0}) {
                 mixer.setRotor(2, speed);
                 render(mixer, track, framesOf(0.113));  // not at a whole period
             }
             render(mixer, track, framesOf(0.3));
             return Stepped{track, 1.2 * peak * 2 * std::numbers::pi * hz / Rate + 2};
         }},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Stepped s = c.make();
        ASSERT_GT(s.bound, 2.5);
        for (int channel : {Left, Right}) EXPECT_LE(s.track.largestStep(channel), s.bound);
    }
}

struct PanCase {
    const char* name;
    std::function<void(Mixer&)> start;
    double leftOverRight;  // at least (> 1) or at most (< 1), or about 1
};

TEST(Mixer, EachPlayerIsHeardOnItsSideAndTheMenusInTheMiddle) {
    const PanCase cases[] = {
        {"player 1's shot", [](Mixer& m) { m.play({Event::shot, 1}); }, 2},
        {"player 2's shot", [](Mixer& m) { m.play({Event::shot, 2}); }, 0.5},
        {"a menu's move", [](Mixer& m) { m.play({Event::menuMove, 0}); }, 1},
        {"player 1's rotor", [](Mixer& m) { m.setRotor(1, 0.5); }, 2},
        {"player 2's rotor", [](Mixer& m) { m.setRotor(2, 0.5); }, 0.5},
    };
    for (const PanCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer;
        mixer.setSound(Event::shot, sine(400, 0.3));
        mixer.setSound(Event::menuMove, sine(400, 0.3));
        mixer.setRotor(sine(210, 4.0 / 210));
        c.start(mixer);
        const Track track = rendered(mixer, framesOf(0.3));
        const double left = track.rms(0, track.frames(), Left), right = track.rms(0, track.frames(), Right);
        ASSERT_GT(left + right, 1000);
        if (c.leftOverRight > 1) {
            EXPECT_GE(left, c.leftOverRight * right);
        } else if (c.leftOverRight < 1) {
            EXPECT_LE(left, c.leftOverRight * right);
        } else {
            EXPECT_NEAR(left, right, 1);
        }
    }
}

TEST(Mixer, TheRotorsPitchAndLevelFollowItsSpeed) {
    // One rotor through its speeds, each held for 0.5 s and measured over its last 0.25 s: the
    // faster, the higher and louder, and it glides from one pitch to the next; at 0 it fades out
    // to silence. A rotor never flown is silent.
    Mixer mixer;
    mixer.setRotor(sine(210, 4.0 / 210));
    struct Heard {
        double speed;
        int crossings;  // over the last 0.25 s
        double rms;
        int firstCrossings;  // over the first 0.1 s, while it glides there
    };
    std::vector<Heard> heard;
    for (double speed : {0.3, 0.6, 1.0, 0.3, 0.0}) {
        mixer.setRotor(1, speed);
        const Track track = rendered(mixer, framesOf(0.5));
        const int from = framesOf(0.25);
        heard.push_back({speed, track.crossings(from, track.frames(), Left), track.rms(from, track.frames(), Left),
                         track.crossings(0, framesOf(0.1), Left)});
        if (speed == 0) {
            EXPECT_TRUE(track.silent(framesOf(0.45), track.frames()));  // after its fade
        }
    }
    for (std::size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE("from speed " + std::to_string(heard[i - 1].speed) + " to " + std::to_string(heard[i].speed));
        EXPECT_GT(heard[i].crossings, heard[i - 1].crossings + 10);
        EXPECT_GT(heard[i].rms, 1.2 * heard[i - 1].rms);
    }
    // Back at 0.3 it glides down from the pitch at 1.0, and then is what it was there before.
    EXPECT_LT(heard[3].firstCrossings, 0.4 * heard[2].crossings - 3);
    EXPECT_GT(heard[3].firstCrossings, 0.4 * heard[3].crossings + 3);
    EXPECT_NEAR(heard[3].crossings, heard[0].crossings, 2);
    EXPECT_NEAR(heard[3].rms, heard[0].rms, 0.01 * heard[0].rms);
    EXPECT_GT(heard[0].rms, 1000);

    Mixer idle;  // never flying
    idle.setRotor(sine(210, 4.0 / 210));
    const Track nothing = rendered(idle, framesOf(0.2));
    EXPECT_TRUE(nothing.silent(0, nothing.frames()));
}

TEST(Mixer, TheRotorsPitchDoesNotDependOnItsLoopsLength) {
    // The same tone as a loop of one period (10 frames) and of ten: at each speed both are heard
    // at one pitch, however often the shorter wraps round.
    const Sample once = sine(2205, 10.0 / SampleRate), tenTimes = sine(2205, 100.0 / SampleRate);
    for (double speed : {0.3, 1.0}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        int crossings[2] = {};
        for (int i = 0; i < 2; ++i) {
            Mixer mixer;
            mixer.setRotor(i == 0 ? once : tenTimes);
            mixer.setRotor(1, speed);
            const Track track = rendered(mixer, framesOf(0.5));
            crossings[i] = track.crossings(framesOf(0.25), track.frames(), Left);
        }
        ASSERT_GT(crossings[1], 500);
        EXPECT_NEAR(crossings[0], crossings[1], 3);
    }
}

TEST(Mixer, ARotorStartedAgainIsAtItsNewPitchFromItsFirstFrame) {
    // Flown at full speed, stopped until silent, then started at 0.3: its first 20 ms are at the
    // pitch it keeps at 0.3, not gliding down from the one it stopped at.
    Mixer mixer;
    mixer.setRotor(sine(2205, 100.0 / SampleRate));
    mixer.setRotor(1, 1.0);
    Track track = rendered(mixer, framesOf(0.3));
    mixer.setRotor(1, 0);
    render(mixer, track, framesOf(0.5));
    ASSERT_TRUE(track.silent(framesOf(0.7), track.frames()));
    mixer.setRotor(1, 0.3);
    const int from = track.frames();
    render(mixer, track, framesOf(0.5));
    const int first = track.crossings(from, from + framesOf(0.02), Left);
    const int later = track.crossings(from + framesOf(0.4), from + framesOf(0.42), Left);
    ASSERT_GT(later, 50);
    EXPECT_NEAR(first, later, 3);
}

TEST(Mixer, MutedIsSilentWhileTheVoicesPlayOnAndEnd) {
    // A 0.5 s sound, muted from the start and heard again after a while: what is heard then is
    // what an unmuted mixer plays at that moment, or nothing once the sound is over.
    const Sample sound = sine(330, 0.5);
    Mixer reference;
    reference.setSound(Event::goal, sound);
    reference.play({Event::goal, 0});
    const Track unmuted = rendered(reference, framesOf(0.8));
    ASSERT_GT(unmuted.rms(0, framesOf(0.5), Left), 1000);
    for (double mutedFor : {0.3, 0.6}) {
        SCOPED_TRACE("muted for " + std::to_string(mutedFor) + " s");
        Mixer mixer;
        mixer.setSound(Event::goal, sound);
        mixer.setMuted(true);
        mixer.play({Event::goal, 0});
        Track track = rendered(mixer, framesOf(mutedFor));
        EXPECT_TRUE(track.silent(0, track.frames()));
        mixer.setMuted(false);
        render(mixer, track, framesOf(0.8 - mutedFor));
        const int from = framesOf(mutedFor) + Mixer::FadeFrames;
        for (int i = from; i < track.frames(); ++i) {
            ASSERT_EQ(track.at(i, Left), unmuted.at(i, Left)) << "frame " << i;
            ASSERT_EQ(track.at(i, Right), unmuted.at(i, Right)) << "frame " << i;
        }
    }
    // Muted in the middle of a sound: silent after the fade.
    Mixer mixer;
    mixer.setSound(Event::goal, sound);
    mixer.play({Event::goal, 0});
    Track track = rendered(mixer, framesOf(0.1));
    mixer.setMuted(true);
    render(mixer, track, framesOf(0.1));
    EXPECT_FALSE(track.silent(framesOf(0.1), framesOf(0.1) + Mixer::FadeFrames));
    EXPECT_TRUE(track.silent(framesOf(0.1) + Mixer::FadeFrames, track.frames()));
}

TEST(Mixer, WhenEveryVoiceIsBusyTheOldestGivesWay) {
    // A long sound of player 1, then short ones in the middle, then a long one of player 2, and
    // after the short ones have ended: with 16 voices in all both long sounds are heard (left
    // and right alike); with one more the first is gone and only player 2's is left, on the right.
    for (int middle : {Mixer::MaxVoices - 2, Mixer::MaxVoices - 1}) {
        SCOPED_TRACE(std::to_string(middle) + " short sounds between");
        Mixer mixer;
        mixer.setSound(Event::flag, sine(250, 1.0));
        mixer.setSound(Event::tag, sine(500, 0.2, 0.3));
        mixer.play({Event::flag, 1});
        Track track;
        for (int i = 0; i < middle; ++i) {
            mixer.play({Event::tag, 0});
            render(mixer, track, 400);
        }
        mixer.play({Event::flag, 2});
        const int from = track.frames() + framesOf(0.25);
        render(mixer, track, framesOf(0.35));
        const double left = track.rms(from, track.frames(), Left), right = track.rms(from, track.frames(), Right);
        ASSERT_GT(right, 3000);
        if (middle + 2 <= Mixer::MaxVoices) {
            EXPECT_NEAR(left, right, 0.2 * right);
        } else {
            EXPECT_NEAR(left, right / 4, 0.05 * right);
        }
    }
}

TEST(Mixer, WhenTooManyStartsWaitTheOldestIsDropped) {
    // The device asks for nothing while the game plays on: of the starts waiting, the newest
    // PendingCapacity are kept. All but one start an event without a sound; the one with a sound
    // is heard unless it was the oldest of one too many.
    struct Case {
        const char* what;
        int silentBefore, silentAfter;
        bool heard;
    };
    const Case cases[] = {
        {"the oldest of one too many", 0, Mixer::PendingCapacity, false},
        {"the second newest of one too many", Mixer::PendingCapacity - 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer mixer;
        mixer.setSound(Event::hit, sine(300, 0.1));
        for (int i = 0; i < c.silentBefore; ++i) mixer.play({Event::shot, 0});
        mixer.play({Event::hit, 1});
        for (int i = 0; i < c.silentAfter; ++i) mixer.play({Event::shot, 0});
        const Track track = rendered(mixer, framesOf(0.1));
        EXPECT_EQ(!track.silent(0, track.frames()), c.heard);
    }
}

struct Repeat {
    const char* name;
    Happening first, second;
    int framesBetween;
    bool heardTwice;
};

TEST(Mixer, AStartRepeatedWithinAFrameIsHeardOnce) {
    const Repeat cases[] = {
        {"twice before the next mix", {Event::shot, 1}, {Event::shot, 1}, 0, false},
        {"again 100 frames later", {Event::shot, 1}, {Event::shot, 1}, 100, false},
        {"again half a frame later", {Event::shot, 1}, {Event::shot, 1}, Mixer::OutputRate / 140, true},
        {"again a frame later", {Event::shot, 1}, {Event::shot, 1}, framesOf(1 / 70.0), true},
        {"the other player", {Event::shot, 1}, {Event::shot, 2}, 0, true},
        {"a menu's and a player's", {Event::shot, 0}, {Event::shot, 1}, 0, true},
        {"another event", {Event::shot, 1}, {Event::hit, 1}, 0, true},
    };
    for (const Repeat& c : cases) {
        SCOPED_TRACE(c.name);
        auto heard = [&c](bool second) {
            Mixer mixer;
            mixer.setSound(Event::shot, sine(300, 0.2));
            mixer.setSound(Event::hit, sine(300, 0.2));
            mixer.play(c.first);
            Track track = rendered(mixer, c.framesBetween);
            if (second) mixer.play(c.second);
            render(mixer, track, framesOf(0.3));
            return track;
        };
        EXPECT_EQ(heard(true).samples != heard(false).samples, c.heardTwice);
    }
}

TEST(Mixer, AnEventWithoutASoundIsSilent) {
    Mixer mixer;
    mixer.setSound(Event::shot, sine(300, 0.2));
    mixer.setSound(Event::shot, Sample{});  // taken away again
    for (Event e : AllEvents) mixer.play({e, 1});
    mixer.setRotor(Sample{});
    mixer.setRotor(1, 1.0);
    const Track track = rendered(mixer, framesOf(0.1));
    EXPECT_TRUE(track.silent(0, track.frames()));
}

TEST(Mixer, TheMixDoesNotDependOnTheDevicesBlockSize) {
    // Voices giving way (their fade crosses blocks), rotors gliding, voices ending: the same in
    // blocks of any size.
    auto heard = [](int block) {
        auto mixer = std::make_unique<Mixer>();
        for (int e = 0; e < EventCount; ++e) mixer->setSound(AllEvents[e], sine(150 + 40 * e, 0.1 + 0.03 * e));
        mixer->setRotor(sine(210, 4.0 / 210));
        mixer->setRotor(1, 0.8);
        mixer->setRotor(2, 0.2);
        for (int p = 0; p <= 2; ++p) {
            for (Event e : AllEvents) mixer->play({e, p});
        }
        return rendered(*mixer, framesOf(0.5), block);
    };
    const Track reference = heard(512);
    for (int block : {1, 7, 64, 300, 4096}) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        EXPECT_TRUE(heard(block).samples == reference.samples);
    }
}

TEST(Mixer, TheGamesThreadMayPlayWhileTheAudioThreadMixes) {
    // For the thread sanitizer's build above all: starts, rotor speeds and muting from one
    // thread while another mixes; every block stays within range.
    Mixer mixer;
    for (int e = 0; e < EventCount; ++e) mixer.setSound(AllEvents[e], squareBurst(200 + 30 * e, 0.05));
    mixer.setRotor(sine(210, 4.0 / 210));
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<std::int16_t> block(2 * 256);
        while (!done.load()) {
            mixer.mix(block.data(), 256);
            for (std::int16_t v : block) ASSERT_LT(std::abs(v), FullScale);
        }
    });
    for (int frame = 0; frame < 3000; ++frame) {
        mixer.play({AllEvents[frame % EventCount], frame % 3});
        mixer.setRotor(1 + frame % 2, (frame % 10) / 10.0);
        if (frame % 500 == 0) mixer.setMuted(frame % 1000 == 0);
        if (frame % 100 == 0) std::this_thread::yield();
    }
    done = true;
    audio.join();
}

}  // namespace
}  // namespace rvx::sound
