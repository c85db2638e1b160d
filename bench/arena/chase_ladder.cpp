#include "arena/chase_ladder.h"

#include <iterator>

#include "arena/arena_tables.h"
#include "match/game_modes.h"

namespace rvx::arena {
namespace {

constexpr int FirstSeed = 200;  // apart from the matrix's seeds
constexpr const char* PilotLevels[] = {"hard", "normal", "easy"};
constexpr int LevelCount = static_cast<int>(std::size(PilotLevels));

// The spells of one pilot level: as chaser (the frames to the tag) and as evader (the frames it
// held out). The role passes only by a tag, since a re-entry leaves it where it is; a spell cut
// by the match's end counts with its length so far. A tag the moment the cooldown ends is a
// tag-back: the two still touch from the tag before, and the rule rather than the chaser makes
// it, so it is counted apart from the times to tag (the evader's hold-out keeps it: not getting
// away in time is his).
struct Spells {
    std::vector<double> chasing, evading;
    int tagBacks = 0;
};

bool isTagBack(const ChaserSpell& s) { return s.tagged && s.frames <= TouchCooldownFrames + 1; }

}  // namespace

void runChaseLadder(const RunSetup& setup, int seeds, Report& report) {
    const int levels = setup.levels();
    const int perPairing = levels * seeds * 2;
    // By job: the spells of its match.
    std::vector<std::vector<ChaserSpell>> spells(static_cast<std::size_t>(LevelCount * LevelCount * perPairing));
    runJobs(static_cast<int>(spells.size()), setup.threads, [&](Arena& arena, int job) {
        const char* a = PilotLevels[job / perPairing / LevelCount];
        const char* b = PilotLevels[job / perPairing % LevelCount];
        const int k = job % perPairing;
        const int side = k % 2, seed = FirstSeed + k / 2 % seeds, level = k / 2 / seeds;
        auto ca = makeController(a, pilotSeed(seed, level, side));
        auto cb = makeController(b, pilotSeed(seed, level, 1 - side) + 77);
        Controller& one = side == 0 ? *ca : *cb;
        Controller& two = side == 0 ? *cb : *ca;
        spells[static_cast<std::size_t>(job)] = arena.play(level, chase, one, two, timeOfDayFor(seed, level), MatchFrames, false).spells;
    });

    // [pilot level][map level], and [pilot level][levels] for all of them together.
    std::vector<std::vector<Spells>> by(LevelCount, std::vector<Spells>(static_cast<std::size_t>(levels + 1)));
    for (std::size_t job = 0; job < spells.size(); ++job) {
        const int k = static_cast<int>(job) % perPairing;
        const int side = k % 2, level = k / 2 / seeds;
        std::vector<Spells>& ofA = by[job / static_cast<std::size_t>(perPairing * LevelCount)];
        Spells* into[2] = {&ofA[static_cast<std::size_t>(level)], &ofA[static_cast<std::size_t>(levels)]};
        for (const ChaserSpell& s : spells[job]) {
            for (Spells* to : into) {
                if (s.side != side) to->evading.push_back(s.frames);
                else if (isTagBack(s)) ++to->tagBacks;
                else to->chasing.push_back(s.frames);
            }
        }
    }

    std::ostringstream& out = report.text;
    out << "\n### Chase ladder\n\nEach pilot level against hard, normal and easy in one-minute Chases, every level, " << seeds
        << " seed(s), both sides. Medians: to tag, from becoming chaser to the tag, tag-backs (a tag the moment the"
        << " cooldown ends, the two still touching) left out; holds out, as the evader until tagged (a spell the match's"
        << " end cuts counts as long as it went). Tag-backs: their share of the chaser's tags.\n\n| level |";
    for (const char* l : PilotLevels) out << " " << l << ": to tag | holds out | tag-backs |";
    out << "\n| --- |";
    for (int i = 0; i < LevelCount; ++i) out << " --- | --- | --- |";
    out << "\n";
    for (int level = 0; level <= levels; ++level) {
        out << "| " << (level < levels ? std::to_string(level) + " " + setup.levelNames[static_cast<std::size_t>(level)] : "all") << " |";
        for (int l = 0; l < LevelCount; ++l) {
            const Spells& s = by[static_cast<std::size_t>(l)][static_cast<std::size_t>(level)];
            const double tags = static_cast<double>(s.chasing.size()) + s.tagBacks;
            out << " " << secondsOf(median(s.chasing)) << " | " << secondsOf(median(s.evading)) << " | "
                << percent(tags > 0 ? s.tagBacks / tags : 0) << " |";
        }
        out << "\n";
    }

    for (int l = 0; l + 1 < LevelCount; ++l) {
        const Spells& better = by[static_cast<std::size_t>(l)][static_cast<std::size_t>(levels)];
        const Spells& worse = by[static_cast<std::size_t>(l + 1)][static_cast<std::size_t>(levels)];
        const std::string pair = std::string(PilotLevels[l]) + " vs " + PilotLevels[l + 1];
        const double tag = median(better.chasing), otherTag = median(worse.chasing);
        const double ratio = otherTag > 0 ? tag / otherTag : 1;
        report.check("Chase ladder, median time to tag, " + pair, secondsOf(tag) + " vs " + secondsOf(otherTag) + " (" + percent(ratio) + ")",
                     ratio <= 0.85, "85 % of " + std::string(PilotLevels[l + 1]) + "'s");
        const double hold = median(better.evading), otherHold = median(worse.evading);
        report.check("Chase ladder, median hold-out, " + pair, secondsOf(hold) + " vs " + secondsOf(otherHold), hold > otherHold,
                     "longer than " + std::string(PilotLevels[l + 1]) + "'s");
    }
}

}  // namespace rvx::arena
