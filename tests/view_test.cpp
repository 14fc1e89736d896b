// The view controls' arithmetic, without a window system.
#include <quenvar/platform/view.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;  // for platform::

namespace {

using platform::DragMode;
using platform::Modifiers;
using platform::MouseButton;
using platform::PictureTransform;
using platform::ViewPort;
using platform::ViewState;
using platform::ViewStep;

struct Point {
  double x, y;
};

// Maps a point in picture pixels to window pixels; apply writes its result into p.
Point toWindow(const PictureTransform& t, double px, double py) {
  Point p;
  t.apply(px, py, p.x, p.y);
  return p;
}

// Where the picture's centre is drawn in an 800 x 800 window (300 x 200 picture).
Point centreOf(const ViewState& v) {
  // (150, 100) is the middle of the 300 x 200 picture, the point that zooming and turning leave in
  // place.
  return toWindow(v.transform(800, 800, 300, 200), 150.0, 100.0);
}

// The expected corner is (window - picture) / 2 rounded down: 800 - 301 = 499 gives 249, and 800 -
// 1001 = -201 gives -101. The comparisons are exact because an unzoomed, unturned view must copy
// pixels one to one.
TEST(ViewTest, InitialViewPlacesThePictureCentredOnWholePixels) {
  struct Case {
    int64_t window, picture, corner;
  } cases[] = {
      {800, 800, 0},    // a preset fills the window exactly
      {800, 300, 250},  // smaller: centred
      {800, 301, 249},  // odd difference: the corner stays on a whole pixel
      {800, 1000, -100},
      {800, 1001, -101},  // larger and odd: rounded down, not towards zero
      {801, 0, 400},
  };
  ViewState v;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window << " " << c.picture);
    PictureTransform t = v.transform(c.window, c.window, c.picture, c.picture);
    EXPECT_EQ(t.a, 1.0);
    EXPECT_EQ(t.b, 0.0);
    EXPECT_EQ(t.c, 0.0);
    EXPECT_EQ(t.d, 1.0);
    EXPECT_EQ(t.tx, static_cast<double>(c.corner));
    EXPECT_EQ(t.ty, static_cast<double>(c.corner));
  }
  // Width and height are independent.
  PictureTransform t = v.transform(1024, 600, 300, 200);
  // (1024 - 300) / 2 = 362 and (600 - 200) / 2 = 200.
  EXPECT_EQ(t.tx, 362.0);
  EXPECT_EQ(t.ty, 200.0);
}

TEST(ViewTest, ArrowsMoveThePictureTwentyPixelsOnTheScreen) {
  struct Case {
    ViewStep step;
    double dx, dy;
  } cases[] = {
      {ViewStep::MoveLeft, -20, 0},
      {ViewStep::MoveRight, 20, 0},
      {ViewStep::MoveUp, 0, -20},
      {ViewStep::MoveDown, 0, 20},
  };
  for (const Case& c : cases) {
    // Exactly 20 pixels under the initial view.
    ViewState v;
    v.step(c.step);
    PictureTransform t = v.transform(800, 800, 300, 200);
    // 250 and 300 are the centred corner, (800 - 300) / 2 and (800 - 200) / 2.
    EXPECT_EQ(t.tx, 250.0 + c.dx);
    EXPECT_EQ(t.ty, 300.0 + c.dy);
    EXPECT_EQ(t.a, 1.0);

    // Still 20 screen pixels in the arrow's direction after zooming and turning.
    ViewState turned;
    for (int i = 0; i < 3; ++i) turned.step(ViewStep::ZoomIn);
    // Seven turns of 5 degrees make 35. A step taken in picture coordinates would now come out
    // about 32.6 pixels long (20 / 0.85^3) and slanted, so the checks below would catch it.
    for (int i = 0; i < 7; ++i) turned.step(ViewStep::RotateClockwise);
    // The centre is compared, not tx and ty, which also depend on the zoom and the angle.
    Point before = centreOf(turned);
    turned.step(c.step);
    Point after = centreOf(turned);
    EXPECT_NEAR(after.x - before.x, c.dx, 1e-9);
    EXPECT_NEAR(after.y - before.y, c.dy, 1e-9);
  }
}

// The scale is compared exactly, so the steps must multiply or divide by 0.85 as written here;
// another formula for the same factor may differ in the last bit.
TEST(ViewTest, ZoomStepsAreFactorsOfPointEightyFive) {
  ViewState v;
  v.step(ViewStep::ZoomOut);
  EXPECT_EQ(v.port().scale, 0.85);
  v.step(ViewStep::ZoomOut);
  EXPECT_EQ(v.port().scale, 0.85 * 0.85);
  ViewState in;
  in.step(ViewStep::ZoomIn);
  EXPECT_EQ(in.port().scale, 1.0 / 0.85);

  // Zooming out shrinks the picture about its centre: 300 x 200 becomes 255 x 170.
  PictureTransform t = v.transform(800, 800, 300, 200);
  // v has been zoomed out twice by now, so the expected size is 216.75 x 144.5.
  Point topLeft = toWindow(t, 0, 0), bottomRight = toWindow(t, 300, 200);
  EXPECT_NEAR(bottomRight.x - topLeft.x, 300 * 0.85 * 0.85, 1e-9);
  EXPECT_NEAR(bottomRight.y - topLeft.y, 200 * 0.85 * 0.85, 1e-9);
  Point c = centreOf(v);
  EXPECT_NEAR(c.x, 400.0, 1e-9);
  EXPECT_NEAR(c.y, 400.0, 1e-9);
}

TEST(ViewTest, HomeTurnsClockwiseAndEndAnticlockwise) {
  ViewState home;
  home.step(ViewStep::RotateClockwise);
  EXPECT_EQ(home.port().rotation, 5.0);
  // The picture's right-hand edge midpoint turns downwards on the screen
  // (y grows down): clockwise.
  Point right = toWindow(home.transform(800, 800, 300, 200), 300, 100);
  // The point lies 150 pixels right of the centre, so a 5 degree turn takes it from (550, 400) to
  // about (549.4, 413.1).
  EXPECT_NEAR(right.x, 400 + 150 * std::cos(5 * M_PI / 180), 1e-9);
  EXPECT_NEAR(right.y, 400 + 150 * std::sin(5 * M_PI / 180), 1e-9);

  ViewState end;
  end.step(ViewStep::RotateAnticlockwise);
  EXPECT_EQ(end.port().rotation, -5.0);
  // The same right-hand edge point as above, now turned the other way: y is about 386.9, above the
  // centre.
  Point left = toWindow(end.transform(800, 800, 300, 200), 300, 100);
  EXPECT_NEAR(left.y, 400 - 150 * std::sin(5 * M_PI / 180), 1e-9);

  // Turning does not move or scale the centre.
  EXPECT_NEAR(centreOf(home).x, 400.0, 1e-9);
  EXPECT_NEAR(centreOf(home).y, 400.0, 1e-9);
}

TEST(ViewTest, RestoreBringsBackTheInitialViewExactly) {
  ViewState v;
  // Odd sizes bring the rounding of the corner into play: 249.5 becomes 249 and 298.5 becomes 298.
  PictureTransform initial = v.transform(800, 800, 301, 203);
  v.step(ViewStep::MoveLeft);
  v.step(ViewStep::ZoomIn);
  v.step(ViewStep::RotateAnticlockwise);
  v.step(ViewStep::MoveDown);
  v.beginDrag(DragMode::Move, 10, 10);
  v.dragTo(47, -3);
  v.endDrag();
  v.beginDrag(DragMode::Zoom, 0, 0);
  v.dragTo(0, 33);
  v.endDrag();
  v.beginDrag(DragMode::Rotate, 0, 0);
  v.dragTo(17, 0);
  v.endDrag();
  // Makes sure the steps and drags did not cancel out, which would let the Restore check pass
  // without proving anything.
  EXPECT_NE(v.port(), ViewPort{});
  v.step(ViewStep::Restore);
  EXPECT_EQ(v.port(), ViewPort{});
  PictureTransform t = v.transform(800, 800, 301, 203);
  // Exact equality: undoing the steps one by one could leave rounding errors, so Restore has to
  // return to the initial values themselves.
  EXPECT_EQ(t.a, initial.a);
  EXPECT_EQ(t.b, initial.b);
  EXPECT_EQ(t.c, initial.c);
  EXPECT_EQ(t.d, initial.d);
  EXPECT_EQ(t.tx, initial.tx);
  EXPECT_EQ(t.ty, initial.ty);
}

TEST(ViewTest, DragsMoveZoomAndTurnWithTheMouse) {
  // A move drag keeps the picture under the mouse, also when zoomed and turned.
  ViewState v;
  v.step(ViewStep::ZoomOut);
  v.step(ViewStep::RotateClockwise);
  Point before = centreOf(v);
  v.beginDrag(DragMode::Move, 100, 100);
  v.dragTo(110, 95);
  // The total counts from the press at (100, 100) to this last position, giving (30, -20). Adding
  // both distances from the press would give (40, -25).
  v.dragTo(130, 80);
  Point after = centreOf(v);
  EXPECT_NEAR(after.x - before.x, 30.0, 1e-9);
  EXPECT_NEAR(after.y - before.y, -20.0, 1e-9);
  v.endDrag();
  EXPECT_EQ(v.dragging(), DragMode::None);
  // Taken after endDrag, so the comparison below covers only the stray motion.
  ViewPort still = v.port();
  v.dragTo(500, 500);  // motion without a drag changes nothing
  EXPECT_EQ(v.port(), still);

  ViewState zoom;
  zoom.beginDrag(DragMode::Zoom, 50, 50);
  zoom.dragTo(50, 30);  // up: in
  EXPECT_GT(zoom.port().scale, 1.0);
  // Still the same drag: the mouse is now 40 pixels below the press, so the earlier zoom in has to
  // be undone and passed.
  zoom.dragTo(50, 90);  // down past the start: out
  EXPECT_LT(zoom.port().scale, 1.0);
  // A zoom drag changes the scale and leaves the picture's horizontal offset alone.
  EXPECT_EQ(zoom.port().offsetX, 0.0);

  ViewState turn;
  turn.beginDrag(DragMode::Rotate, 50, 50);
  turn.dragTo(60, 50);  // rightwards: clockwise
  EXPECT_GT(turn.port().rotation, 0.0);
  EXPECT_EQ(turn.port().scale, 1.0);
}

// Ctrl moves either button on to another mode: Left goes from Move to Zoom, Right from Zoom to
// Rotate. Combinations without a meaning, such as Shift with Left, must give None and not fall
// back to the plain button's mode.
TEST(ViewTest, ButtonsAndModifiersChooseTheDrag) {
  struct Case {
    MouseButton button;
    Modifiers mods;
    DragMode mode;
  } cases[] = {
      {MouseButton::Left, {}, DragMode::Move},
      {MouseButton::Left, {.ctrl = true}, DragMode::Zoom},
      {MouseButton::Right, {}, DragMode::Zoom},
      {MouseButton::Left, {.alt = true}, DragMode::Rotate},
      {MouseButton::Right, {.ctrl = true}, DragMode::Rotate},
      {MouseButton::Middle, {}, DragMode::None},
      {MouseButton::Left, {.shift = true}, DragMode::None},
      {MouseButton::Right, {.alt = true}, DragMode::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::dragModeFor(c.button, c.mods), c.mode)
        << static_cast<int>(c.button) << c.mods.shift << c.mods.ctrl << c.mods.alt;
  }
}

}  // namespace

namespace {

// The arguments are width, height and the longest tile side; a tile is x, y, width, height. The
// order matters to these comparisons: left to right, then down.
TEST(ViewTest, LargePicturesAreCutIntoTilesThatCoverThemOnce) {
  using platform::PictureTile;
  EXPECT_EQ(platform::pictureTiles(800, 800, 16384), (std::vector<PictureTile>{{0, 0, 800, 800}}));
  // The last column and row take what is left: 5 splits into 2, 2, 1 and 3 into 2, 1.
  EXPECT_EQ(platform::pictureTiles(5, 3, 2),
            (std::vector<PictureTile>{{0, 0, 2, 2}, {2, 0, 2, 2}, {4, 0, 1, 2},
                                      {0, 2, 2, 1}, {2, 2, 2, 1}, {4, 2, 1, 1}}));
  // A picture exactly as large as the limit stays whole, with no empty tile after it.
  EXPECT_EQ(platform::pictureTiles(4, 4, 4), (std::vector<PictureTile>{{0, 0, 4, 4}}));
  // If either side is zero there are no tiles at all, not one of zero area.
  EXPECT_TRUE(platform::pictureTiles(0, 5, 4).empty());
  EXPECT_TRUE(platform::pictureTiles(5, 0, 4).empty());
}

}  // namespace
