/*
 * Maps each skill level to its fixed numbers in Profile's field order; normal shares the fallback.
 */
#include "bot/profiles.h"

namespace rvx::bot {

Profile profileOf(Level level) {
    switch (level) {
        case Level::easy: return Profile{21, 4, 40, 6, 0.5, false, false};
        case Level::hard: return Profile{7, 2, 60, 0, 1.0, true, true};
        case Level::normal: break;
    }
    return Profile{14, 3, 60, 3, 0.8, true, true};
}

}  // namespace rvx::bot
