/*
 * Streams the document straight into one string stream, with no tree built in between. Fields
 * writes an object's braces from its constructor and destructor and the commas between its keys,
 * so C++ scopes decide where each JSON object ends. Arrays are written by hand, with their own
 * brackets and commas. The tile map, the key latches and the backdrop objects are left out.
 */
#include "game/state_json.h"

#include <sstream>

namespace rvx {
namespace {

void quoted(std::ostringstream& out, const std::string& text) {
    out << '"';
    // Read as unsigned, bytes from 0x80 up count as 128 to 255; as negative values they would
    // break the shift and the index into hex.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (c < 0x20 || c >= 0x7f) {
            // Level names are raw bytes; keep the document plain ASCII and still exact.
            static const char hex[] = "0123456789abcdef";
            out << "\\u00" << hex[c >> 4] << hex[c & 15];
        } else {
            out << c;
        }
    }
    out << '"';
}

// One JSON object for as long as it is in scope. It holds a reference, so the stream must outlive
// it, and a nested object must be destroyed before the outer one gets its next key.
class Fields {
public:
    explicit Fields(std::ostringstream& out) : out_(out) { out_ << '{'; }
    ~Fields() { out_ << '}'; }
    // Returns the stream with the name and colon written; the caller must add exactly one value
    // before the next key. The name is not escaped, so it must not contain quotes or backslashes.
    std::ostringstream& key(const char* name) {
        if (!first_) out_ << ',';
        first_ = false;
        out_ << '"' << name << "\":";
        return out_;
    }
    void number(const char* name, long value) { key(name) << value; }

private:
    std::ostringstream& out_;
    bool first_ = true;
};

void player(std::ostringstream& out, const Player& p) {
    Fields f(out);
    f.number("x10", p.x10);
    f.number("y10", p.y10);
    f.number("vx", p.vx);
    f.number("vy", p.vy);
    f.number("px", p.px);
    f.number("py", p.py);
    f.number("facing", p.facing);
    f.number("energy", p.energy);
    f.number("frags", p.frags);
    f.number("score", p.score);
    f.number("homeX", p.homeX);
    f.number("homeY", p.homeY);
    f.number("prevX10", p.prevX10);
    f.number("prevY10", p.prevY10);
    f.number("prevPx", p.prevPx);
    f.number("prevPy", p.prevPy);
    f.number("frameColour", p.frameColour);
}

}  // namespace

std::string stateJson(const Game& game, const std::string& scene, long pass) {
    std::ostringstream out;
    {
        const MatchState& m = game.match;
        const FrontEndState& fe = game.frontEnd;
        // The enclosing block ends before out.str() is called, so the final brace is already in
        // the text that is returned.
        Fields f(out);
        quoted(f.key("scene"), scene);
        f.number("pass", pass);
        f.number("gameMode", fe.gameMode);
        f.number("menuCursor", fe.menuCursor);
        f.number("menuResult", fe.menuResult);
        f.number("menuAngle", fe.menuAngle);
        f.number("selectedLevel", game.levels.selectedLevel);
        f.number("lastLevel", game.levels.lastLevel);
        f.key("levels") << '[';
        for (std::size_t i = 0; i < game.levels.directory.size(); ++i) {
            if (i) out << ',';
            // Destroyed at the end of each iteration, which puts its brace ahead of the next comma
            // or the closing bracket.
            Fields level(out);
            quoted(level.key("name"), game.levels.directory[i].name);
            quoted(level.key("fileName"), game.levels.directory[i].fileName);
        }
        out << ']';
        {
            const Settings& s = fe.settings;
            f.key("settings");
            Fields settings(out);
            settings.number("collisionDamage", s.collisionDamage);
            settings.number("noiseEffect", s.noiseEffect);
            settings.number("waitVBlank", s.waitVBlank);
            settings.number("vblankCount", s.vblankCount);
            settings.number("maxAmmo", s.maxAmmo);
        }
        f.key("players") << '[';
        player(out, m.players[0]);
        out << ',';
        player(out, m.players[1]);
        out << ']';
        f.number("goalX", m.goalX);
        f.number("goalY", m.goalY);
        f.number("lastAmmoSlot", m.lastAmmoSlot);
        f.key("ammo") << '[';
        // Idle slots are written too, so a position in the array equals the index in ammoTable.
        for (std::size_t i = 0; i < m.ammoTable.size(); ++i) {
            if (i) out << ',';
            const AmmoSlot& slot = m.ammoTable[i];
            Fields a(out);
            a.number("active", slot.active);
            a.number("x", slot.x);
            a.number("y", slot.y);
            a.number("direction", slot.direction);
            a.number("owner", slot.owner);
        }
        out << ']';
        f.number("chaser", m.chaser);
        f.number("touchCooldown", m.touchCooldown);
        f.number("raceReached1", m.raceReached1);
        f.number("raceReached2", m.raceReached2);
        f.number("raceDecided", m.raceDecided);
        f.number("raceFirst", m.raceFirst);
        f.number("flagCarried", m.flagCarried);
        f.number("flagHolder", m.flagHolder);
        f.number("debugKeysActive", m.debugKeysActive);
        f.number("stopAmmo", m.stopAmmo);
        f.number("noCollision", m.noCollision);
        f.number("rotorToggle", game.view.rotorToggle);
    }
    out << '\n';
    return out.str();
}

}  // namespace rvx
