// Midpoint circle stepping with eight-way symmetry. The order and repetitions
// of the points are kept: callers rely on exactly this sequence.
#pragma once

#include <cstdint>
#include <vector>

namespace quenvar::frames {

struct Point {
  int64_t x;
  int64_t y;
};

// Four axis points, then eight points per step. A radius <= 0 gives only the
// four axis points (the centre four times for radius 0).
std::vector<Point> circlePoints(Point centre, int64_t r);
std::vector<Point> circlePoints(int64_t x0, int64_t y0, int64_t r);

bool samePoint(Point p, Point q);
bool differentPoint(Point p, Point q);

}  // namespace quenvar::frames
