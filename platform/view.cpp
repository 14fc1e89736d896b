/*
 * Keeps the picture's offset, scale and rotation and turns key steps and mouse drags into changes
 * of them. A drag goes through dragModeFor, beginDrag and then repeated dragTo calls, each
 * applying only the movement since the previous one. Moves from both keys and drags pass through
 * moveOnScreen, which converts window pixels into the picture's own unrotated, unscaled units.
 * transform reads the resulting state without changing it and yields the affine map for a given
 * window and picture size.
 */
#include <quenvar/platform/view.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <quenvar/platform/wrap.h>

namespace quenvar::platform {

namespace {

// Drag rates: window pixels of mouse travel per zoom step, degrees per pixel.
constexpr double kDragPixelsPerZoomStep = 20.0;
constexpr double kDragDegreesPerPixel = 0.5;

void rotation(double degrees, double& cosine, double& sine) {
  // Only an exact 0 takes this path. The angle is never wrapped, so 72 clockwise steps give 360,
  // which goes through cos and sin and may leave a tiny rounding residue.
  if (degrees == 0.0) {  // the initial view stays exactly one pixel per pixel
    cosine = 1.0;
    sine = 0.0;
    return;
  }
  double radians = degrees * (std::numbers::pi / 180.0);
  cosine = std::cos(radians);
  sine = std::sin(radians);
}

}  // namespace

DragMode dragModeFor(MouseButton button, Modifiers modifiers) {
  if (modifiers.shift) return DragMode::None;
  switch (button) {
    case MouseButton::Left:
      // The pair has to be tested before the single modifiers, or Ctrl+Alt+left would start a
      // zoom.
      if (modifiers.ctrl && modifiers.alt) return DragMode::None;
      if (modifiers.ctrl) return DragMode::Zoom;
      if (modifiers.alt) return DragMode::Rotate;
      return DragMode::Move;
    case MouseButton::Right:
      if (modifiers.alt) return DragMode::None;
      if (modifiers.ctrl) return DragMode::Rotate;
      return DragMode::Zoom;
    case MouseButton::Middle:
      return DragMode::None;
  }
  return DragMode::None;
}

std::vector<PictureTile> pictureTiles(int64_t width, int64_t height, int64_t maxSize) {
  std::vector<PictureTile> tiles;
  if (width <= 0 || height <= 0 || maxSize <= 0) return tiles;
  for (int64_t y = 0; y < height; y += maxSize) {
    for (int64_t x = 0; x < width; x += maxSize) {
      // The last column and row are cut to what remains: width 2500 with maxSize 1024 gives widths
      // 1024, 1024 and 452.
      tiles.push_back({x, y, std::min(maxSize, width - x), std::min(maxSize, height - y)});
    }
  }
  return tiles;
}

void ViewState::moveOnScreen(double dx, double dy) {
  double cs, sn;
  rotation(port_.rotation, cs, sn);
  // The inverse rotation, then undo the scale, so the screen motion is exact.
  port_.offsetX += (cs * dx + sn * dy) / port_.scale;
  // With rotation 90 and scale 2, a move of (20, 0) adds (0, -10) to the offset, which transform
  // maps back to (20, 0).
  port_.offsetY += (-sn * dx + cs * dy) / port_.scale;
}

void ViewState::step(ViewStep s) {
  switch (s) {
    case ViewStep::Restore:
      // Resets the view only; a drag in progress keeps its mode and last position.
      port_ = ViewPort{};
      break;
    case ViewStep::MoveLeft:
      moveOnScreen(-kMoveStep, 0.0);
      break;
    case ViewStep::MoveRight:
      moveOnScreen(kMoveStep, 0.0);
      break;
    case ViewStep::MoveUp:
      moveOnScreen(0.0, -kMoveStep);
      break;
    case ViewStep::MoveDown:
      moveOnScreen(0.0, kMoveStep);
      break;
    case ViewStep::ZoomIn:
      port_.scale /= kZoomStep;
      break;
    case ViewStep::ZoomOut:
      port_.scale *= kZoomStep;
      break;
    case ViewStep::RotateClockwise:
      port_.rotation += kRotateStep;
      break;
    case ViewStep::RotateAnticlockwise:
      port_.rotation -= kRotateStep;
      break;
  }
}

void ViewState::beginDrag(DragMode mode, int x, int y) {
  drag_ = mode;
  lastX_ = x;
  lastY_ = y;
}

void ViewState::dragTo(int x, int y) {
  // Widened before subtracting, so distant int positions cannot overflow.
  double dx = static_cast<double>(x) - lastX_;
  double dy = static_cast<double>(y) - lastY_;
  lastX_ = x;
  lastY_ = y;
  switch (drag_) {
    case DragMode::None:
      break;
    case DragMode::Move:
      moveOnScreen(dx, dy);
      break;
    case DragMode::Zoom:  // up zooms in, down zooms out
      // The exponent makes zooming independent of how the travel is split into events: 20 pixels
      // up give 0.85^-1, the same factor as one ZoomIn.
      port_.scale *= std::pow(kZoomStep, dy / kDragPixelsPerZoomStep);
      break;
    case DragMode::Rotate:  // rightwards turns clockwise
      port_.rotation += dx * kDragDegreesPerPixel;
      break;
  }
}

PictureTransform ViewState::transform(int64_t windowWidth, int64_t windowHeight,
                                      int64_t pictureWidth, int64_t pictureHeight) const {
  double cs, sn;
  rotation(port_.rotation, cs, sn);
  double s = port_.scale;
  double halfW = static_cast<double>(pictureWidth) / 2.0;
  double halfH = static_cast<double>(pictureHeight) / 2.0;
  // Halving the difference first keeps the corner whole: window 801 and picture 600 give 100 + 300
  // = 400, not 400.5, so tx is 100 in the initial view.
  double centreX = static_cast<double>(halfFloor(wrapSub(windowWidth, pictureWidth))) + halfW;
  double centreY = static_cast<double>(halfFloor(wrapSub(windowHeight, pictureHeight))) + halfH;
  // window = centre + s R (p - half + offset)
  double qx = port_.offsetX - halfW;
  double qy = port_.offsetY - halfH;
  PictureTransform t;
  t.a = s * cs;
  t.b = s * sn;
  t.c = -s * sn;
  t.d = s * cs;
  t.tx = centreX + (t.a * qx + t.c * qy);
  t.ty = centreY + (t.b * qx + t.d * qy);
  return t;
}

}  // namespace quenvar::platform
