// The search for the item a chart's cursor marks, and where its label goes.
#include "rchart/cursoroverlay.h"
#include "rchart/nearestitem.h"

#include "tests/support/namedcase.h"
#include "tests/support/nonfinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

using testsupport::kInf;
using testsupport::kNaN;
// Short names keep the table rows below to one line each.
constexpr auto M = ChartItem::MoveTo;
constexpr auto L = ChartItem::LineTo;

// One data unit per pixel: X 0 .. 100 onto columns 0 .. 100.
const ScaleMap kUnitMap(0.0, 100.0, false, 0.0, 100.0);

// An item reduced to what the search depends on. The kind defaults to a drawn line, so a row can
// write {40} for a line item and {40, M} for a pen move.
struct Point
{
    double x;
    ChartItem::Kind kind = L;
};

// Keeps the order of the points, so an index into the table's list is also the index nearestItem
// should return. Y and colour are fixed fillers.
std::vector<ChartItem> itemsOf(const std::vector<Point>& points)
{
    std::vector<ChartItem> items;
    for (const Point& p : points)
        items.push_back({p.x, 0.0, clBlack, p.kind});
    return items;
}

struct NearestCase
{
    const char* name;
    std::vector<Point> points;
    // In pixels, not data units; kUnitMap makes the two equal, so distances can be read straight
    // off the X values.
    double column;
    bool withMoves;
    // Index of the item to mark, or -1 when the list holds none that may be marked.
    int expected;
};

class Nearest : public testing::TestWithParam<NearestCase>
{
};

// Both ways of searching, halving where the list allows it and scanning,
// find the same item.
TEST_P(Nearest, FindsTheItemNearestToTheColumn)
{
    const NearestCase& c = GetParam();
    const std::vector<ChartItem> items = itemsOf(c.points);
    // Taken from the list itself, since halving is only valid on ascending X. For an unordered
    // list or one with a NaN this is false, and both calls below scan.
    const bool ascending = ascendingX(items);
    EXPECT_EQ(nearestItem(items, kUnitMap, c.column, c.withMoves, ascending), c.expected);
    EXPECT_EQ(nearestItem(items, kUnitMap, c.column, c.withMoves, false), c.expected);
}

// Ties go to the lower index: at column 15, items at 10 and 20 are both 5 away and index 1 wins.
// With moves skipped, the search has to pass over whole runs of them: at column 11 the moves at
// 10, 11 and 12 drop out, leaving 0 at distance 11 against 30 at distance 19, so index 0; with 15
// in place of 30 the distance is 4, so index 4.
INSTANTIATE_TEST_SUITE_P(
    Table, Nearest,
    testing::Values(
        NearestCase{"EmptyList", {}, 5, true, -1},
        NearestCase{"SingleItemAnywhere", {{40}}, 90, true, 0},
        NearestCase{"ExactHit", {{0}, {10}, {20}, {30}}, 20, true, 2},
        NearestCase{"NearerToTheLeft", {{0}, {10}, {20}, {30}}, 14, true, 1},
        NearestCase{"NearerToTheRight", {{0}, {10}, {20}, {30}}, 16, true, 2},
        NearestCase{"MidwayGoesToTheLowerIndex", {{0}, {10}, {20}, {30}}, 15, true, 1},
        NearestCase{"BeforeTheFirst", {{10}, {20}}, 2, true, 0},
        NearestCase{"AfterTheLast", {{10}, {20}}, 99, true, 1},
        NearestCase{"DuplicatesOnTheLeftGiveTheFirst", {{0}, {10}, {10}, {10}, {30}}, 12, true, 1},
        NearestCase{"DuplicatesOnTheRightGiveTheFirst", {{0}, {10}, {10}, {30}}, 8, true, 1},
        NearestCase{"AllEqual", {{7}, {7}, {7}, {7}}, 50, true, 0},
        NearestCase{"NotAscending", {{30}, {0}, {20}, {10}}, 12, true, 3},
        NearestCase{"NotAscendingTieGoesToTheLowerIndex", {{30}, {20}, {10}}, 15, true, 1},
        NearestCase{"NaNIsNeverMarked", {{0}, {kNaN}, {20}}, 12, true, 2},
        NearestCase{"OnlyNaN", {{kNaN}, {kNaN}}, 12, true, -1},
        NearestCase{"InfinityIsNeverMarked", {{0}, {10}, {kInf}}, 95, true, 1},
        NearestCase{"OnlyInfinities", {{-kInf}, {kInf}}, 50, true, -1},
        NearestCase{"PenMoveCounts", {{0, M}, {10}, {20}}, 1, true, 0},
        NearestCase{"PenMoveSkipped", {{0, M}, {10}, {20}}, 1, false, 1},
        NearestCase{"PenMoveOnALineHidesItWhenCounted", {{10, M}, {10}, {20}}, 11, true, 0},
        NearestCase{"PenMoveOnALineSkipped", {{10, M}, {10}, {20}}, 11, false, 1},
        NearestCase{"OnlyPenMovesSkipped", {{10, M}, {20, M}}, 11, false, -1},
        NearestCase{
            "RunOfSkippedMovesOnTheRight", {{0}, {10, M}, {11, M}, {12, M}, {30}}, 11, false, 0},
        NearestCase{
            "RunOfSkippedMovesOnTheLeft", {{0}, {10, M}, {11, M}, {12, M}, {15}}, 11, false, 4}),
    testsupport::CaseName());

// Equal neighbours and infinities at the ends still count as ascending, as does an empty list. A
// NaN does not, even alone, because it has no order to halve by.
TEST(NearestItem, AscendingX)
{
    EXPECT_TRUE(ascendingX(itemsOf({})));
    EXPECT_TRUE(ascendingX(itemsOf({{1}, {1}, {2}, {kInf}})));
    EXPECT_TRUE(ascendingX(itemsOf({{-kInf}, {0}})));
    EXPECT_FALSE(ascendingX(itemsOf({{1}, {0}})));
    EXPECT_FALSE(ascendingX(itemsOf({{0}, {kNaN}, {2}})));
    EXPECT_FALSE(ascendingX(itemsOf({{kNaN}})));
}

// Distance is measured in pixels: on a logarithmic axis 7.3 lies nearer to 5
// than to 10 in data units, but its column lies nearer to the column of 10
// (the columns meet at the geometric mean, 7.07). A value not positive maps
// to the far low end.
TEST(NearestItem, DistanceInPixelsOnALogarithmicAxis)
{
    // Two decades over 200 pixels give 100 pixels per decade: 5 lies at column 69.9 and 10 at 100.
    // 7.3 lies at 86.3, nearer to 10 (13.7 against 16.4); 7.0 lies at 84.5, nearer to 5 (14.6
    // against 15.5).
    const ScaleMap logMap(1.0, 100.0, true, 0.0, 200.0);
    const std::vector<ChartItem> items = itemsOf({{5}, {10}});
    EXPECT_EQ(nearestItem(items, logMap, logMap.toPixel(7.3), true, true), 1);
    EXPECT_EQ(nearestItem(items, logMap, logMap.toPixel(7.0), true, true), 0);
    const std::vector<ChartItem> withZero = itemsOf({{0}, {10}});
    // The item at 10 is 100 pixels from column 0 and still wins, so a zero must not be treated as
    // sitting on the axis's low end.
    EXPECT_EQ(nearestItem(withZero, logMap, 0.0, true, true), 1);
}

// Halving agrees with scanning on ascending lists with runs of equal X and
// scattered pen moves, at every column and between columns.
TEST(NearestItem, HalvingAgreesWithScanning)
{
    // The fixed seed repeats the same lists on each run, so a reported round can be reproduced.
    std::mt19937 random(20261216);
    for (int round = 0; round < 40; ++round) {
        std::vector<ChartItem> items;
        double x = std::uniform_real_distribution<double>(-5, 5)(random);
        const int count = std::uniform_int_distribution<int>(1, 60)(random);
        for (int i = 0; i < count; ++i) {
            // X stays put in about a third of the steps, and a drawn step of 0 adds more, which
            // builds the runs of equal X.
            if (random() % 3 != 0)
                x += std::uniform_int_distribution<int>(0, 6)(random) * 0.75;
            items.push_back({x, 0.0, clBlack, random() % 4 == 0 ? M : L});
        }
        // The searches below are told the list is ascending, so that has to hold first.
        ASSERT_TRUE(ascendingX(items));
        // Half the 0.75 grid of the X steps, and exact in binary, so no rounding builds up. The
        // range passes both ends of the map's 0 to 100.
        for (double column = -10; column <= 110; column += 0.375) {
            for (bool withMoves : {true, false}) {
                ASSERT_EQ(nearestItem(items, kUnitMap, column, withMoves, true),
                          nearestItem(items, kUnitMap, column, withMoves, false))
                    << "round " << round << ", column " << column << ", moves " << withMoves;
            }
        }
    }
}

struct NearestLabelCase
{
    const char* name;
    // The cross-hair's pixel, from which the label keeps its distance.
    QPoint anchor;
    QRect expected;
};

class LabelPlacement : public testing::TestWithParam<NearestLabelCase>
{
};

// Area 0..199 x 0..99, label 50 x 20, 4 pixels from the cross-hair.
TEST_P(LabelPlacement, BesideTheCrossHairAndInsideTheArea)
{
    const NearestLabelCase& c = GetParam();
    const QRect area(0, 0, 200, 100);
    const QRect label = placeLabel(c.anchor, QSize(50, 20), area);
    EXPECT_EQ(label, c.expected);
    // Checked apart from the exact place, so a wrong expected rectangle in the table cannot let a
    // label outside pass.
    EXPECT_TRUE(area.contains(label));
}

// To the right, the left column is the anchor plus 4; flipped, it is the anchor less 53, so that
// the last column is 4 short of the anchor. Anchor 146 gives columns 150 to 199, which just fit;
// 147 would reach 200, so it flips to 94. Rows work alike but prefer the side above: anchor 23
// gives top 0, while anchor 10 would give -13 and goes below, to 14.
INSTANTIATE_TEST_SUITE_P(
    Table, LabelPlacement,
    testing::Values(NearestLabelCase{"RightAndAbove", {100, 50}, {104, 27, 50, 20}},
                    NearestLabelCase{"LeftEdgeStaysRight", {0, 50}, {4, 27, 50, 20}},
                    NearestLabelCase{"BottomEdgeStaysAbove", {100, 99}, {104, 76, 50, 20}},
                    NearestLabelCase{"RightEdgeFlipsLeft", {180, 50}, {127, 27, 50, 20}},
                    NearestLabelCase{"LastFittingColumnStaysRight", {146, 50}, {150, 27, 50, 20}},
                    NearestLabelCase{"FirstColumnTooFarFlips", {147, 50}, {94, 27, 50, 20}},
                    NearestLabelCase{"TopEdgeFlipsBelow", {100, 10}, {104, 14, 50, 20}},
                    NearestLabelCase{"LastFittingRowStaysAbove", {100, 23}, {104, 0, 50, 20}},
                    NearestLabelCase{"TopRightCornerFlipsBoth", {199, 0}, {146, 4, 50, 20}}),
    testsupport::CaseName());

TEST(LabelPlacementLimits, PushedInsideWhenNeitherSideFits)
{
    // Columns 10 to 69 and rows 10 to 39 can hold the label, but not beside the anchor: right
    // would end at column 93, left start at -13, above start at row 2 and below end at 48. The
    // label keeps its size and gives up its distance from the cross-hair.
    const QRect area(10, 10, 60, 30);
    const QRect label = placeLabel({40, 25}, QSize(50, 20), area);
    EXPECT_TRUE(area.contains(label));
    EXPECT_EQ(label.size(), QSize(50, 20));
}

TEST(LabelPlacementLimits, CutToAnAreaSmallerThanTheLabel)
{
    // Smaller than the label both ways, so the result is the area itself; an empty area leaves an
    // empty label.
    const QRect area(10, 10, 30, 12);
    EXPECT_EQ(placeLabel({20, 15}, QSize(50, 20), area), area);
    EXPECT_TRUE(placeLabel({20, 15}, QSize(50, 20), QRect()).isEmpty());
}

} // namespace
