// When the window may show the next picture: at most one a refresh of the display. With the game
// at 70 frames a second on a 60 Hz display, one frame in seven is never shown, and since every
// refresh shows the newest frame the drops fall evenly: never two in a row, never a burst.
#pragma once

namespace rvx {

class ShowPacer {
public:
    // 0 (a display that does not say its rate): every frame is shown as it comes.
    void setRefreshInterval(double seconds) { interval_ = seconds > 0 ? seconds : 0; }
    double refreshInterval() const { return interval_; }
    double nextShowAt() const { return lastShown_ + interval_; }
    // A picture was shown at t. When it was shown on time, the next one is due a refresh after the
    // time this one was due, so that waking up a little late each time does not slow the rate.
    void shownAt(double t);

private:
    double interval_ = 0;
    double lastShown_ = -1e9;
};

}  // namespace rvx
