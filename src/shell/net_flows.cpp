#include "shell/net_flows.h"

namespace rvx {

net::MatchOutcome playNetRun(Game& game, NetContext& net, std::unique_ptr<net::NetRun>& slot, const net::RunTerms& terms) {
    auto run = std::make_unique<net::NetRun>(game, net.platform, terms);
    run->sim.spoilChecksumsFrom(net.spoilChecksumsFrom);
    net.peer.beginRun(run.get());
    slot = std::move(run);
    net::RunStats stats;
    return net::runNetMatch(game, net.platform, net.peer, *slot, net.log, net.desyncReportPath, stats);
}

}  // namespace rvx
