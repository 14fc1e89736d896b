/*
 * Tests circlePoints for the exact sequence it yields, not merely the set of points. The pairs
 * helper keeps order and duplicates and gives gtest values it can compare. Small radii are spelled
 * out in full, larger ones checked by counts.
 */
#include "frames/Circle.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace quenvar;  // for frames::

namespace {

using frames::circlePoints;
using frames::Point;

using Pairs = std::vector<std::pair<int64_t, int64_t>>;

Pairs pairs(const std::vector<Point>& ps) {
  Pairs out;
  for (const Point& p : ps) out.emplace_back(p.x, p.y);
  return out;
}

TEST(CirclePoints, ExactSequences) {
  EXPECT_EQ(pairs(circlePoints(0, 0, 0)), (Pairs{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
  // After the axis points comes one group of eight built from (1, 0), which only repeats them: 4 +
  // 8 = 12 entries.
  EXPECT_EQ(pairs(circlePoints(0, 0, 1)),
            (Pairs{{0, 1}, {0, -1}, {1, 0}, {-1, 0},
                   {1, 0}, {1, 0}, {-1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 1}, {0, -1}}));
  EXPECT_EQ(pairs(circlePoints(0, 0, 3)),
            (Pairs{{0, 3}, {0, -3}, {3, 0}, {-3, 0},
                   {1, 3}, {1, -3}, {-1, 3}, {-1, -3}, {3, 1}, {3, -1}, {-3, 1}, {-3, -1},
                   {2, 3}, {2, -3}, {-2, 3}, {-2, -3}, {3, 2}, {3, -2}, {-3, 2}, {-3, -2},
                   {3, 2}, {3, -2}, {-3, 2}, {-3, -2}, {2, 3}, {2, -3}, {-2, 3}, {-2, -3}}));
  // Negative radius: only the axis points, each pair in the opposite order.
  EXPECT_EQ(pairs(circlePoints(0, 0, -2)), (Pairs{{0, -2}, {0, 2}, {-2, 0}, {2, 0}}));
}

TEST(CirclePoints, RadiusFourEndsOnTheDiagonalTwice) {
  const Pairs got = pairs(circlePoints(0, 0, 4));
  // Four axis points plus three groups of eight. Stopping here on a mismatch keeps the iterator
  // ranges below in bounds.
  ASSERT_EQ(got.size(), 28u);
  EXPECT_EQ(Pairs(got.begin() + 4, got.begin() + 12),
            (Pairs{{1, 4}, {1, -4}, {-1, 4}, {-1, -4}, {4, 1}, {4, -1}, {-4, 1}, {-4, -1}}));
  EXPECT_EQ(Pairs(got.begin() + 12, got.begin() + 20),
            (Pairs{{2, 4}, {2, -4}, {-2, 4}, {-2, -4}, {4, 2}, {4, -2}, {-4, 2}, {-4, -2}}));
  // With x equal to y, swapping the coordinates changes nothing, so each of the four points
  // appears twice.
  EXPECT_EQ(Pairs(got.begin() + 20, got.end()),
            (Pairs{{3, 3}, {3, -3}, {-3, 3}, {-3, -3}, {3, 3}, {3, -3}, {-3, 3}, {-3, -3}}));
}

TEST(CirclePoints, CentreShiftsEveryPoint) {
  for (int64_t r : {-2, 0, 1, 3, 7}) {
    const Pairs origin = pairs(circlePoints(0, 0, r));
    const Pairs shifted = pairs(circlePoints(Point{5, 7}, r));
    ASSERT_EQ(shifted.size(), origin.size());
    for (size_t i = 0; i < origin.size(); ++i) {
      EXPECT_EQ(shifted[i], (std::pair<int64_t, int64_t>(origin[i].first + 5, origin[i].second + 7)));
    }
    EXPECT_EQ(pairs(circlePoints(5, 7, r)), shifted);
  }
  // Literal values check the shift independently of the sequence around the origin: (0, 1) becomes
  // (5, 8).
  const Pairs r1 = pairs(circlePoints(Point{5, 7}, 1));
  EXPECT_EQ(Pairs(r1.begin(), r1.begin() + 4), (Pairs{{5, 8}, {5, 6}, {6, 7}, {4, 7}}));
}

TEST(CirclePoints, CountsOfPointsAndDistinctPoints) {
  const struct {
    int64_t r;
    size_t total, distinct;
  } cases[] = {{1, 12, 4}, {2, 20, 12}, {3, 28, 20}, {10, 68, 60}, {100, 572, 568}, {1000, 5668, 5660}};
  for (const auto& c : cases) {
    const Pairs got = pairs(circlePoints(0, 0, c.r));
    EXPECT_EQ(got.size(), c.total) << "radius " << c.r;
    // The set drops repeats: radius 3 lists 4 + 3 * 8 = 28 points, and its last group repeats the
    // one before, leaving 20.
    const std::set<std::pair<int64_t, int64_t>> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), c.distinct)
        << "radius " << c.r;
  }
}

TEST(Points, SameAndDifferent) {
  // Flipping one sign at a time shows that both coordinates take part in the comparison.
  EXPECT_TRUE(frames::samePoint({3, -4}, {3, -4}));
  EXPECT_FALSE(frames::samePoint({3, -4}, {3, 4}));
  EXPECT_FALSE(frames::samePoint({3, -4}, {-3, -4}));
  EXPECT_FALSE(frames::differentPoint({3, -4}, {3, -4}));
  EXPECT_TRUE(frames::differentPoint({3, -4}, {3, 4}));
  EXPECT_TRUE(frames::differentPoint({3, -4}, {-3, -4}));
}

}  // namespace
