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

void CellGraph::begin(const WallGrid& walls) {
    walls_ = walls;
    built_ = 0;
}

bool CellGraph::advance(int rows) {
    // First every row's tolls, then every row's steps, which need the tolls of the rows beside.
    for (; rows > 0 && built_ < 2 * WorldRows; --rows, ++built_) {
        if (built_ < WorldRows) {
            for (int column = 0; column < WorldColumns; ++column) {
                tolls_[cellIndex(column, built_)] = static_cast<std::uint8_t>(tollOf(walls_, column, built_));
            }
            continue;
        }
        const int row = built_ - WorldRows;
        for (int column = 0; column < WorldColumns; ++column) {
            const int cell = cellIndex(column, row);
            int n = 0;
            if (!walls_.solid(column, row)) {
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        const int c = column + dx, r = row + dy;
                        if (!insideGrid(c, r) || walls_.solid(c, r)) continue;
                        // A diagonal step needs both cells beside it open: the pilot never
                        // squeezes through a corner.
                        const bool diagonal = dx != 0 && dy != 0;
                        if (diagonal && (walls_.solid(column + dx, row) || walls_.solid(column, row + dy))) continue;
                        const int to = cellIndex(c, r);
                        const int cost = (diagonal ? DiagonalStep : StraightStep) + tolls_[to];
                        steps_[static_cast<std::size_t>(cell) * 8 + static_cast<std::size_t>(n)] =
                            Step{static_cast<std::uint16_t>(to), static_cast<std::uint8_t>(cost)};
                        ++n;
                    }
                }
            }
            counts_[cell] = static_cast<std::uint8_t>(n);
        }
    }
    return ready();
}

void CellGraph::build(const WallGrid& walls) {
    begin(walls);
    advance(2 * WorldRows);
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
    lastSettled_ = 0;
    if (!busy_) return true;
    // Kept in locals: the buckets' growth could otherwise make the compiler reload them.
    std::uint32_t* values = field_.values().data();
    std::uint32_t front = front_;
    int pending = pending_, settled = 0;
    bool done = false;
    while (settled < cells) {
        // Seeds whose value the front has reached join the buckets.
        while (nextSeed_ < seeds_.size() && seeds_[nextSeed_].value <= front) {
            const FieldSeed& s = seeds_[nextSeed_++];
            if (s.value < values[s.cell]) {
                values[s.cell] = s.value;
                buckets_[s.value % Buckets].push_back(s.cell);
                ++pending;
            }
        }
        auto& bucket = buckets_[front % Buckets];
        if (bucket.empty()) {
            if (pending == 0) {
                if (nextSeed_ >= seeds_.size()) {
                    done = true;
                    break;
                }
                front = seeds_[nextSeed_].value;
            } else {
                ++front;
            }
            continue;
        }
        const std::uint16_t cell = bucket.back();
        bucket.pop_back();
        --pending;
        if (values[cell] != front) continue;  // reached cheaper since it was queued
        ++settled;
        const CellGraph::Step* steps = graph_->steps(cell);
        const int n = graph_->stepCount(cell);
        for (int i = 0; i < n; ++i) {
            const std::uint16_t to = steps[i].to;
            const std::uint32_t v = front + steps[i].cost + (tolls_ != nullptr ? (*tolls_)[to] : 0u);
            if (v >= values[to]) continue;
            values[to] = v;
            buckets_[v % Buckets].push_back(to);
            ++pending;
        }
    }
    front_ = front;
    pending_ = pending;
    lastSettled_ = settled;
    if (done) busy_ = false;
    return done;
}

void buildField(const CellGraph& graph, std::vector<FieldSeed> seeds, DistanceField& out) {
    FieldBuilder builder;
    builder.start(graph, std::move(seeds));
    builder.advance(CellCount * 2);
    out = builder.field();
}

}  // namespace rvx::bot
