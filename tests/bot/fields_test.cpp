// Distance fields on hand-made grids: step costs, the toll beside walls, no corner cutting, and a
// field built in slices equal to one built whole.
#include <gtest/gtest.h>

#include <cstdlib>

#include "bot/fields.h"

namespace rvx::bot {
namespace {

CellGraph graphOf(const WallGrid& walls) {
    CellGraph graph;
    graph.build(walls);
    return graph;
}

DistanceField fieldFrom(const CellGraph& graph, int column, int row) {
    DistanceField field;
    buildField(graph, {FieldSeed{static_cast<std::uint16_t>(cellIndex(column, row)), 0}}, field);
    return field;
}

TEST(Fields, OpenCellsCountEightStraightAndElevenAcross) {
    const CellGraph graph = graphOf(WallGrid{});
    const DistanceField field = fieldFrom(graph, 40, 25);
    for (int row = 0; row < WorldRows; ++row) {
        for (int column = 0; column < WorldColumns; ++column) {
            const int dx = std::abs(column - 40), dy = std::abs(row - 25);
            const std::uint32_t expected = DiagonalStep * std::min(dx, dy) + StraightStep * (std::max(dx, dy) - std::min(dx, dy));
            ASSERT_EQ(field.atCell(column, row), expected) << column << "," << row;
        }
    }
}

TEST(Fields, WallsTakeATollOnTheCellsBesideAndNoCornerIsCut) {
    WallGrid walls;
    // A wall across the level with one gap at column 40; two blocks touching only at a corner.
    for (int column = 0; column < WorldColumns; ++column) {
        if (column != 40) walls.setSolid(column, 25);
    }
    walls.setSolid(10, 10);
    walls.setSolid(11, 11);
    const CellGraph graph = graphOf(walls);
    const DistanceField field = fieldFrom(graph, 40, 30);
    // Straight up to the gap, each step paying the toll of the cell it enters: rows 29 and 28 lie
    // further than two from the wall, row 27 two (3), row 26 and the gap beside it (10).
    EXPECT_EQ(field.atCell(40, 29), 8u);
    EXPECT_EQ(field.atCell(40, 28), 16u);
    EXPECT_EQ(field.atCell(40, 27), 24u + TollTwoFromWall);
    EXPECT_EQ(field.atCell(40, 26), 32u + TollTwoFromWall + TollNextToWall);
    EXPECT_EQ(field.atCell(40, 25), 40u + TollTwoFromWall + 2 * TollNextToWall);
    // The way to a cell above the wall goes through the gap.
    EXPECT_GT(field.atCell(5, 24), field.atCell(40, 24) + 35 * StraightStep);
    EXPECT_EQ(field.atCell(39, 25), Unreached);  // a wall

    // (10, 11) and (11, 10) are open, but the only way between them is across the blocks' corner.
    const DistanceField fromCorner = fieldFrom(graph, 10, 11);
    EXPECT_GT(fromCorner.atCell(11, 10), 2u * StraightStep + 2 * TollNextToWall) << "round a block, not across the corner";
    // A cell shut in by four walls and four corners is out of reach.
    WallGrid box;
    for (int c = 4; c <= 6; ++c) {
        for (int r = 4; r <= 6; ++r) {
            if ((c + r) % 2 == 1) box.setSolid(c, r);
        }
    }
    const DistanceField shut = fieldFrom(graphOf(box), 5, 5);
    EXPECT_EQ(shut.atCell(4, 4), Unreached);
    EXPECT_EQ(shut.atCell(0, 0), Unreached);
}

TEST(Fields, SlicedBuildsEqualWholeOnes) {
    WallGrid walls;
    for (int column = 5; column < 75; ++column) {
        walls.setSolid(column, 12);
        walls.setSolid(column, 37);
    }
    for (int row = 12; row < 37; ++row) walls.setSolid(45, row);
    CellGraph whole, sliced;
    whole.build(walls);
    sliced.begin(walls);
    int passes = 0;
    while (!sliced.advance(3)) ++passes;
    EXPECT_GT(passes, 10);
    const std::vector<FieldSeed> seeds = {FieldSeed{static_cast<std::uint16_t>(cellIndex(2, 2)), 0},
                                          FieldSeed{static_cast<std::uint16_t>(cellIndex(60, 30)), 40}};
    DistanceField reference;
    buildField(whole, seeds, reference);
    FieldBuilder builder;
    builder.start(sliced, seeds);
    int slices = 0;
    while (!builder.advance(37)) ++slices;
    EXPECT_GT(slices, 50);
    for (int cell = 0; cell < CellCount; ++cell) ASSERT_EQ(builder.field().at(cell), reference.at(cell)) << cell;
}

TEST(Fields, AtAPixelTheWayGoesDownTowardTheTarget) {
    WallGrid walls;
    for (int row = 10; row < 40; ++row) walls.setSolid(40, row);
    const CellGraph graph = graphOf(walls);
    const DistanceField field = fieldFrom(graph, 60, 25);  // beyond the wall
    // From the left of the wall the way leads round its end: moving up toward the end is downhill,
    // moving straight at the target into the wall is not.
    const double here = field.atPixel(300, 200);
    EXPECT_LT(field.atPixel(300, 190), here);
    EXPECT_GE(field.atPixel(310, 200), here - 1e-9);
    EXPECT_EQ(field.atPixel(324, 200), Unreached);  // on the wall
    EXPECT_DOUBLE_EQ(field.atPixel(484, 204), 0.0);  // the target's own cell
}

}  // namespace
}  // namespace rvx::bot
