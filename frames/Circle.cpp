/*
 * Walks one octant of a circle in integers and mirrors each step into eight points around the
 * centre. An error term decides whether y drops, and it must advance together with its two
 * increments. Sums wrap on overflow, so extreme centres and radii still end in points, which
 * ringPoints then tests against its grid.
 */
#include "frames/Circle.h"

#include <quenvar/platform/wrap.h>

namespace quenvar::frames {

using platform::wrapAdd;
using platform::wrapSub;

std::vector<Point> circlePoints(int64_t x0, int64_t y0, int64_t r) {
  std::vector<Point> out;
  out.push_back({x0, wrapAdd(y0, r)});
  out.push_back({x0, wrapSub(y0, r)});
  out.push_back({wrapAdd(x0, r), y0});
  out.push_back({wrapSub(x0, r), y0});

  int64_t f = wrapSub(1, r);
  int64_t dx = 1;
  int64_t dy = platform::wrapMul(-2, r);
  int64_t x = 0;
  int64_t y = r;
  // For r = 3, (x, y) goes (0, 3), (1, 3), (2, 3), (3, 2) while f goes -2, -1, 2, 5. That makes
  // three steps and 28 points with the four on the axes.
  while (x < y) {
    // The stop test looks at the state before the step; the step always
    // yields its new points, even when they cross the diagonal.
    const int64_t nx = wrapAdd(x, 1);
    const int64_t ndx = wrapAdd(dx, 2);
    int64_t ny = y;
    int64_t ndy = dy;
    if (f >= 0) {
      ny = wrapSub(y, 1);
      ndy = wrapAdd(dy, 2);
      f = wrapAdd(wrapAdd(f, ndy), ndx);
    } else {
      f = wrapAdd(f, dx);  // the increment from before this step
    }
    x = nx;
    y = ny;
    dx = ndx;
    dy = ndy;
    out.push_back({wrapAdd(x0, x), wrapAdd(y0, y)});
    out.push_back({wrapAdd(x0, x), wrapSub(y0, y)});
    out.push_back({wrapSub(x0, x), wrapAdd(y0, y)});
    out.push_back({wrapSub(x0, x), wrapSub(y0, y)});
    out.push_back({wrapAdd(x0, y), wrapAdd(y0, x)});
    out.push_back({wrapAdd(x0, y), wrapSub(y0, x)});
    out.push_back({wrapSub(x0, y), wrapAdd(y0, x)});
    out.push_back({wrapSub(x0, y), wrapSub(y0, x)});
  }
  return out;
}

std::vector<Point> circlePoints(Point centre, int64_t r) { return circlePoints(centre.x, centre.y, r); }

bool samePoint(Point p, Point q) { return p.x == q.x && p.y == q.y; }

bool differentPoint(Point p, Point q) { return p.x != q.x || p.y != q.y; }

}  // namespace quenvar::frames
