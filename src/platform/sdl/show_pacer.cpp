/*
 * Keeps to the due times while shows come less than a quarter refresh late, and otherwise starts
 * again from the actual time.
 */
#include "platform/sdl/show_pacer.h"

namespace rvx {

void ShowPacer::shownAt(double t) {
    const double due = nextShowAt();
    const bool onTime = t >= due && t - due < interval_ / 4;
    lastShown_ = onTime ? due : t;
}

}  // namespace rvx
