/*
 * Keeps two states for a key: held, which readers see, and peopleHeld_, which goes on following
 * set while takeOver decides what held shows. giveBack copies the second over the first. The
 * lookups below search one table of named keys from the front; set uses it to turn a press into a
 * typed character.
 */
#include "platform/keys.h"

#include <charconv>

namespace rvx {
namespace {

struct NamedKey {
    std::string_view name;
    int code;
    int character;
};

// Set-1 scancodes of the keys scripts can name, with the character each gives (unshifted).
constexpr NamedKey namedKeys[] = {
    {"esc", 1, 27},     {"1", 2, '1'},       {"2", 3, '2'},      {"3", 4, '3'},      {"4", 5, '4'},
    {"5", 6, '5'},      {"6", 7, '6'},       {"7", 8, '7'},      {"8", 9, '8'},      {"9", 10, '9'},
    {"0", 11, '0'},     {"tab", 15, 9},      {"q", 16, 'q'},     {"w", 17, 'w'},     {"e", 18, 'e'},
    {"r", 19, 'r'},     {"t", 20, 't'},      {"y", 21, 'y'},     {"u", 22, 'u'},     {"i", 23, 'i'},
    {"o", 24, 'o'},     {"p", 25, 'p'},      {"enter", 28, 13},  {"a", 30, 'a'},     {"s", 31, 's'},
    {"d", 32, 'd'},     {"f", 33, 'f'},      {"g", 34, 'g'},     {"h", 35, 'h'},     {"j", 36, 'j'},
    {"k", 37, 'k'},     {"l", 38, 'l'},      {"lshift", 42, 0},  {"z", 44, 'z'},     {"x", 45, 'x'},
    {"c", 46, 'c'},     {"v", 47, 'v'},      {"b", 48, 'b'},     {"n", 49, 'n'},     {"m", 50, 'm'},
    {"rshift", 54, 0},  {"space", 57, ' '},  {"f1", 59, 0},      {"f2", 60, 0},      {"f3", 61, 0},
    {"f4", 62, 0},      {"f5", 63, 0},       {"f6", 64, 0},      {"f7", 65, 0},      {"f8", 66, 0},
    {"f9", 67, 0},      {"f10", 68, 0},      {"up", 72, 0},      {"left", 75, 0},    {"right", 77, 0},
    {"down", 80, 0},    {"f11", 87, 0},      {"f12", 88, 0},
};

}  // namespace

void KeyTable::set(int code, bool down) {
    if (code < 0 || code >= KeyCount) return;
    // Compared with the people's own state, so a repeated down types nothing, while a first press
    // on a taken-over key still types its character although held does not change.
    const bool wasDown = takenOver_[code] ? peopleHeld_[code] : held[code];
    peopleHeld_[code] = down;
    if (down && !wasDown && collectTyped) {
        if (int c = characterOfScancode(code)) typed.push_back(c);
    }
    if (!takenOver_[code]) held[code] = down;
}

void KeyTable::takeOver(int code, bool down) {
    if (code < 0 || code >= KeyCount) return;
    // Only the first takeOver of a key saves held. On a second call held is already the computer's
    // value, and saving that would lose what the people hold.
    if (!takenOver_[code]) peopleHeld_[code] = held[code];
    takenOver_[code] = true;
    held[code] = down;
}

void KeyTable::giveBack() {
    for (int code = 0; code < KeyCount; ++code) {
        if (!takenOver_[code]) continue;
        takenOver_[code] = false;
        held[code] = peopleHeld_[code];
    }
}

// Names are tried before numbers, so "5" is the key 5 with scancode 6, while "29" matches no name
// and is read as scancode 29.
std::optional<int> scancodeFromName(std::string_view name) {
    for (const NamedKey& key : namedKeys) {
        if (key.name == name) return key.code;
    }
    int code = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), code);
    // from_chars stops at the first character that is no digit, so the end test refuses "12x".
    // Empty text is an error, and "128" is out of range.
    if (error != std::errc() || end != name.data() + name.size() || code < 0 || code >= KeyCount) {
        return std::nullopt;
    }
    return code;
}

std::string nameOfScancode(int code) {
    for (const NamedKey& key : namedKeys) {
        if (key.code == code) return std::string(key.name);
    }
    return std::to_string(code);
}

// Shift, function and arrow keys have 0 in the table, the same answer as a code without an entry,
// and set types nothing for either.
int characterOfScancode(int code) {
    for (const NamedKey& key : namedKeys) {
        if (key.code == code) return key.character;
    }
    return 0;
}

}  // namespace rvx
