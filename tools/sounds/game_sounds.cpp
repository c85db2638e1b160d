// One function a sound. Times are in seconds, pitches in Hz; each sound has a noise seed of its own.
#include "sounds/game_sounds.h"

#include <cmath>
#include <numbers>

#include "sounds/synth.h"

namespace rvx::sounds {

namespace {

using sound::Event;
using sound::Sample;

constexpr double Tau = 2 * std::numbers::pi;

// Notes of the chimes.
constexpr double E5 = 659.26, G5 = 783.99, A5 = 880.00, B5 = 987.77, C5 = 523.25, C6 = 1046.50;

// A falling, bright zap with a hiss on top.
Sample shot() {
    Signal zap = tone(0.08, 1900, 500, {1, 0.5f, 0.33f, 0.25f});
    strike(zap, 0.002, 0.018);
    Signal hiss = noise(0.08, 11);
    filter(hiss, Pass::high, 3000, 3000);
    strike(hiss, 0.001, 0.008);
    mixInto(zap, hiss, 0, 0.6f);
    return finish(zap, -4, 0.001, 0.01);
}

// A falling low thud under a short crack.
Sample hit() {
    Signal thud = tone(0.12, 150, 55, {1, 0.3f});
    strike(thud, 0.003, 0.035);
    Signal crack = noise(0.12, 21);
    filter(crack, Pass::low, 5000, 1200);
    strike(crack, 0.0005, 0.012);
    Signal body = noise(0.12, 22);
    filter(body, Pass::low, 600, 200);
    strike(body, 0.004, 0.03);
    mixInto(thud, crack, 0, 0.7f);
    mixInto(thud, body, 0, 1.2f);
    return finish(thud, -3, 0.001, 0.015);
}

// An explosion darkening as it dies away, then a rising whoosh as the helicopter comes back.
Sample down() {
    Signal blast = noise(0.8, 31);
    filter(blast, Pass::low, 3000, 150);
    strike(blast, 0.004, 0.12);
    Signal rumble = tone(0.8, 75, 32, {1, 0.4f});
    strike(rumble, 0.01, 0.18);
    Signal crackle = noise(0.3, 32);
    filter(crackle, Pass::high, 1500, 1500);
    strike(crackle, 0.001, 0.03);
    constexpr double WhooshLength = 0.28;
    Signal whoosh = noise(WhooshLength, 33);
    filter(whoosh, Pass::low, 250, 4000);
    filter(whoosh, Pass::high, 150, 1500);
    shape(whoosh, [](double t) {
        const double peakAt = 0.85 * WhooshLength;
        return t < peakAt ? std::pow(t / peakAt, 2) : 1 - (t - peakAt) / (WhooshLength - peakAt);
    });
    Signal all = blast;
    mixInto(all, rumble, 0, 0.8f);
    mixInto(all, crackle, 0, 0.4f);
    mixInto(all, whoosh, 0.52, 0.5f);
    return finish(all, -3, 0.001, 0.02);
}

// Grinding: band-limited noise chattering about 60 times a second over a low buzz.
Sample scrape() {
    constexpr double Length = 0.15;
    Signal grind = noise(Length, 41);
    filter(grind, Pass::low, 2500, 1800);
    filter(grind, Pass::high, 700, 700);
    shape(grind, [](double t) { return 0.55 + 0.45 * std::sin(Tau * 62 * t) * (0.7 + 0.3 * std::sin(Tau * 17 * t)); });
    const Signal buzz = tone(Length, 95, 80, {1, 0.5f, 0.33f, 0.25f, 0.2f, 0.16f});
    mixInto(grind, buzz, 0, 0.35f);
    shape(grind, [](double t) { return std::min(1.0, t / 0.01); });
    return finish(grind, -6, 0.004, 0.04);
}

// A struck note of a few harmonics.
Signal chime(double length, double hz, std::initializer_list<float> partials, double attack, double halfLife) {
    Signal note = tone(length, hz, hz, partials);
    strike(note, attack, halfLife);
    return note;
}

// Two notes a fifth apart, the higher one second.
Sample score() {
    Signal notes = chime(0.28, E5, {1, 0.35f, 0.12f}, 0.003, 0.07);
    mixInto(notes, chime(0.28, B5, {1, 0.35f, 0.12f}, 0.003, 0.07), 0.12);
    return finish(notes, -4, 0.001, 0.03);
}

// A soft, rising tone that flutters like cloth.
Sample flag() {
    Signal flutter = tone(0.3, 520, 880, {1, 0, 1.0f / 9, 0, 1.0f / 25});
    shape(flutter, [](double t) { return 0.6 + 0.4 * std::sin(Tau * 14 * t); });
    strike(flutter, 0.01, 0.12);
    return finish(flutter, -4, 0.002, 0.04);
}

// The notes of a major chord one after another, the last one held longest.
Sample goal() {
    Signal fanfare;
    const double notes[] = {C5, E5, G5};
    for (int i = 0; i < 3; ++i) {
        mixInto(fanfare, chime(0.2, notes[i], {1, 0.6f, 0.4f, 0.25f, 0.15f}, 0.008, 0.08), 0.09 * i);
    }
    mixInto(fanfare, chime(0.33, C6, {1, 0.6f, 0.4f, 0.25f, 0.15f}, 0.008, 0.15), 0.27);
    return finish(fanfare, -3, 0.002, 0.05);
}

// Two falling hollow beeps.
Sample tag() {
    Signal beeps = chime(0.1, A5, {1, 0, 0.33f, 0, 0.2f}, 0.002, 0.05);
    mixInto(beeps, chime(0.15, E5, {1, 0, 0.33f, 0, 0.2f}, 0.002, 0.05), 0.1);
    return finish(beeps, -4, 0.001, 0.02);
}

// The quietest of all: a tick heard at every move through a menu.
Sample menuMove() {
    Signal tick = tone(0.04, 1400, 1200, {1, 0.2f});
    strike(tick, 0.001, 0.007);
    return finish(tick, -9, 0.001, 0.01);
}

// Two quick blips, the second higher.
Sample menuChoose() {
    Signal blips = chime(0.06, 660, {1, 0.3f, 0.1f}, 0.002, 0.02);
    mixInto(blips, chime(0.07, 990, {1, 0.3f, 0.1f}, 0.002, 0.02), 0.05);
    return finish(blips, -6, 0.001, 0.015);
}

// Two soft, nearly pure notes rising a fourth.
Sample saved() {
    Signal notes = chime(0.1, G5, {1, 0.1f}, 0.012, 0.04);
    mixInto(notes, chime(0.11, C6, {1, 0.1f}, 0.012, 0.04), 0.09);
    return finish(notes, -6, 0.003, 0.02);
}

}  // namespace

Sample makeRotorLoop() {
    // Whole numbers of chops and of hum cycles in the loop, so that all of it repeats.
    constexpr double Length = 0.5;
    constexpr double ChopsPerSecond = 24;
    // The deep beat of each blade, and the slap of air on top of it.
    Signal whump = noise(Length, 1);
    filterLoop(whump, Pass::low, 250);
    filterLoop(whump, Pass::low, 400);
    Signal slap = noise(Length, 2);
    filterLoop(slap, Pass::low, 2500);
    filterLoop(slap, Pass::high, 500);
    // Rising fast at each chop and dying away before the next; every other blade a little weaker.
    const auto chop = [](double t) {
        const double chops = t * ChopsPerSecond;
        const double phase = chops - std::floor(chops);
        const double strength = static_cast<long>(std::floor(chops)) % 2 == 0 ? 1.0 : 0.85;
        return strength * (phase < 0.06 ? phase / 0.06 : std::exp(-(phase - 0.06) * 7));
    };
    shape(whump, chop);
    shape(slap, [&](double t) { return std::pow(chop(t), 3); });
    const Signal hum = tone(Length, 2 * ChopsPerSecond, 2 * ChopsPerSecond, {1, 0.4f});
    // The filtered noise is far quieter than the noise was: the beat is made the loudest.
    Signal rotor;
    mixInto(rotor, whump, 0, 5.0f);
    mixInto(rotor, slap, 0, 0.5f);
    mixInto(rotor, hum, 0, 0.12f);
    return finishLoop(rotor, -6);
}

Sample makeEventSound(Event event) {
    switch (event) {
    case Event::shot: return shot();
    case Event::hit: return hit();
    case Event::down: return down();
    case Event::scrape: return scrape();
    case Event::score: return score();
    case Event::flag: return flag();
    case Event::goal: return goal();
    case Event::tag: return tag();
    case Event::menuMove: return menuMove();
    case Event::menuChoose: return menuChoose();
    case Event::saved: return saved();
    }
    return {};
}

}  // namespace rvx::sounds
