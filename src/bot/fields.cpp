#include "bot/fields.h"

#include <algorithm>
#include <cmath>

namespace rvx::bot {
namespace {

// The toll for entering a cell: dear beside a wall, a little less one cell further.
int tollOf(const WallGrid& walls, int column, int row) {
    int nearest = 3;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (!walls.solid(column + dx, row + dy)) continue;
            nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
        }
    }
    if (nearest == 1) return TollNextToWall;
    if (nearest == 2) return TollTwoFromWall;
    return 0;
}

// A counting sort: a field spread again from every cell has thousands of seeds, and their values
// are small.
std::vector<FieldSeed> sortedByValue(std::vector<FieldSeed> seeds) {
    if (seeds.size() < 2) return seeds;
    std::uint32_t top = 0;
    for (const FieldSeed& s : seeds) top = std::max(top, s.value);
    if (top > (1u << 18)) {
        std::sort(seeds.begin(), seeds.end(), [](const FieldSeed& a, const FieldSeed& b) { return a.value < b.value; });
        return seeds;
    }
    std::vector<std::uint32_t> starts(top + 2, 0);
    for (const FieldSeed& s : seeds) ++starts[s.value + 1];
    for (std::size_t v = 1; v < starts.size(); ++v) starts[v] += starts[v - 1];
    std::vector<FieldSeed> sorted(seeds.size());
    for (const FieldSeed& s : seeds) sorted[starts[s.value]++] = s;
    return sorted;
}

}  // namespace

void CellGraph::build(const WallGrid& walls) {
    walls_ = walls;
    std::array<int, CellCount> toll{};
    for (int row = 0; row < WorldRows; ++row) {
        for (int column = 0; column < WorldColumns; ++column) toll[cellIndex(column, row)] = tollOf(walls, column, row);
    }
    for (int row = 0; row < WorldRows; ++row) {
        for (int column = 0; column < WorldColumns; ++column) {
            const int cell = cellIndex(column, row);
            int n = 0;
            if (!walls.solid(column, row)) {
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        const int c = column + dx, r = row + dy;
                        if (!insideGrid(c, r) || walls.solid(c, r)) continue;
                        // A diagonal step needs both cells beside it open: the pilot never
                        // squeezes through a corner.
                        const bool diagonal = dx != 0 && dy != 0;
                        if (diagonal && (walls.solid(column + dx, row) || walls.solid(column, row + dy))) continue;
                        const int to = cellIndex(c, r);
                        const int cost = (diagonal ? DiagonalStep : StraightStep) + toll[to];
                        steps_[static_cast<std::size_t>(cell) * 8 + static_cast<std::size_t>(n)] =
                            Step{static_cast<std::uint16_t>(to), static_cast<std::uint8_t>(cost)};
                        ++n;
                    }
                }
            }
            counts_[cell] = static_cast<std::uint8_t>(n);
        }
    }
}

double DistanceField::atPixel(double x, double y) const {
    const int column = static_cast<int>(x) / CellSize, row = static_cast<int>(y) / CellSize;
    const std::uint32_t own = atCell(column, row);
    if (own >= Unreached) return Unreached;
    // The best of the cells around: a cell's value plus the way from the point to its nearest
    // pixel. Unlike a blend of the cells' values, a dear cell beside a cheap one (a wall's toll,
    // the cells round the other helicopter) does not hide the cheap one.
    double best = own;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const std::uint32_t v = atCell(column + dx, row + dy);
            if (v >= Unreached || v >= best) continue;
            // No corner is cut on the way there.
            if (dx != 0 && dy != 0 && (atCell(column + dx, row) >= Unreached || atCell(column, row + dy) >= Unreached)) continue;
            const double left = (column + dx) * CellSize, top = (row + dy) * CellSize;
            const double ox = x < left ? left - x : x > left + CellSize ? x - left - CellSize : 0;
            const double oy = y < top ? top - y : y > top + CellSize ? y - top - CellSize : 0;
            best = std::min(best, v + std::sqrt(ox * ox + oy * oy));
        }
    }
    return best;
}

void FieldBuilder::start(const CellGraph& graph, std::vector<FieldSeed> seeds, const Tolls* tolls) {
    graph_ = &graph;
    tolls_ = tolls;
    field_.values().fill(Unreached);
    for (auto& bucket : buckets_) bucket.clear();
    seeds.erase(std::remove_if(seeds.begin(), seeds.end(), [&](const FieldSeed& s) { return !graph.open(s.cell); }),
                seeds.end());
    seeds_ = sortedByValue(std::move(seeds));
    nextSeed_ = 0;
    front_ = seeds_.empty() ? 0 : seeds_.front().value;
    pending_ = 0;
    busy_ = !seeds_.empty();
}

bool FieldBuilder::advance(int cells) {
    if (!busy_) return true;
    auto& values = field_.values();
    int settled = 0;
    while (settled < cells) {
        // Seeds whose value the front has reached join the buckets.
        while (nextSeed_ < seeds_.size() && seeds_[nextSeed_].value <= front_) {
            const FieldSeed& s = seeds_[nextSeed_++];
            if (s.value < values[s.cell]) {
                values[s.cell] = s.value;
                buckets_[s.value % Buckets].push_back(s.cell);
                ++pending_;
            }
        }
        auto& bucket = buckets_[front_ % Buckets];
        if (bucket.empty()) {
            if (pending_ == 0) {
                if (nextSeed_ >= seeds_.size()) {
                    busy_ = false;
                    return true;
                }
                front_ = seeds_[nextSeed_].value;
            } else {
                ++front_;
            }
            continue;
        }
        const std::uint16_t cell = bucket.back();
        bucket.pop_back();
        --pending_;
        if (values[cell] != front_) continue;  // reached cheaper since it was queued
        ++settled;
        const CellGraph::Step* steps = graph_->steps(cell);
        for (int i = 0, n = graph_->stepCount(cell); i < n; ++i) {
            const std::uint32_t v = front_ + steps[i].cost + (tolls_ ? (*tolls_)[steps[i].to] : 0u);
            if (v >= values[steps[i].to]) continue;
            values[steps[i].to] = v;
            buckets_[v % Buckets].push_back(steps[i].to);
            ++pending_;
        }
    }
    return false;
}

void buildField(const CellGraph& graph, std::vector<FieldSeed> seeds, DistanceField& out) {
    FieldBuilder builder;
    builder.start(graph, std::move(seeds));
    builder.advance(CellCount * 2);
    out = builder.field();
}

}  // namespace rvx::bot
