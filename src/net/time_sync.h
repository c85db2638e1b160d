// Keeping two machines' frames level: each estimates how many frames it is ahead of the other,
// and the one ahead stretches its frames a little until they meet. Nobody ever runs faster
// than the match's pace, and no frame is ever skipped or held whole, which would show.
#pragma once

namespace rvx::net {

class TimeSync {
public:
    // A message of the other machine, sent at its frame remoteFrame, arrived while this one is
    // at localFrame; it took about half the round trip, at framesPerSecond.
    void remoteFrameSeen(int remoteFrame, int localFrame, double roundTripSeconds, double framesPerSecond);
    // The other machine's own estimate of its advantage, as it sent it.
    void remoteAdvantageSeen(double advantage) { remoteAdvantage_ = advantage; }

    // Frames this machine is ahead of the other, smoothed.
    double advantage() const { return advantage_; }
    // Half the difference of the two estimates: how far ahead this machine really is.
    double skew() const { return (advantage_ - remoteAdvantage_) / 2; }
    // The factor this machine's frame period is stretched by: 2% per frame of skew, at most 10%.
    double stretch() const;

private:
    double advantage_ = 0;
    double remoteAdvantage_ = 0;
    bool seen_ = false;
};

}  // namespace rvx::net
