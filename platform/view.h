// The view of the picture window: where the picture sits, how large and how
// turned, and how keys and mouse drags change that. Plain arithmetic with no
// window system behind it, so that it can be checked on its own.
//
// A point p of the picture, measured in picture pixels from the picture's
// centre, appears at window position
//     centre + scale * R(rotation) * (p + offset)
// with window coordinates growing right and down and R turning clockwise on
// the screen for a positive rotation (degrees). Under the initial view
// (offset 0, scale 1, rotation 0) every picture pixel covers exactly one
// window pixel.
#pragma once

#include <cstdint>
#include <vector>

namespace quenvar::platform {

struct ViewPort {
  double offsetX = 0.0;  // picture pixels, before scaling and rotation
  double offsetY = 0.0;
  double scale = 1.0;
  double rotation = 0.0;  // degrees, clockwise on the screen
  friend bool operator==(const ViewPort&, const ViewPort&) = default;
};

// A one-step command from the keyboard or the wheel.
enum class ViewStep {
  Restore,              // key r
  MoveLeft,             // arrow keys: the picture moves that way on the screen
  MoveRight,
  MoveUp,
  MoveDown,
  ZoomIn,               // wheel up, Page Up
  ZoomOut,              // wheel down, Page Down
  RotateClockwise,      // Home
  RotateAnticlockwise,  // End
};

enum class DragMode { None, Move, Zoom, Rotate };

enum class MouseButton { Left, Middle, Right };

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Left: move; Ctrl+left or right: zoom; Alt+left or Ctrl+right: rotate.
// Anything else starts no drag.
DragMode dragModeFor(MouseButton button, Modifiers modifiers);

// The 2-D affine map from picture pixel coordinates (origin at the
// picture's top-left corner, y down) to window pixel coordinates:
//     window = (a * px + c * py + tx, b * px + d * py + ty)
struct PictureTransform {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;
  void apply(double px, double py, double& wx, double& wy) const {
    wx = a * px + c * py + tx;
    wy = b * px + d * py + ty;
  }
};

// A part of the picture, in picture pixels.
struct PictureTile {
  int64_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PictureTile&, const PictureTile&) = default;
};

// Cuts a picture into tiles of at most maxSize x maxSize pixels (row by
// row from the top left), so that a picture larger than the largest texture
// still shows whole. An empty picture has no tiles.
std::vector<PictureTile> pictureTiles(int64_t width, int64_t height, int64_t maxSize);

class ViewState {
 public:
  static constexpr double kZoomStep = 0.85;
  static constexpr double kMoveStep = 20.0;    // window pixels
  static constexpr double kRotateStep = 5.0;   // degrees

  const ViewPort& port() const { return port_; }

  void step(ViewStep s);

  // A drag starts at a window position and follows the mouse until it ends.
  void beginDrag(DragMode mode, int x, int y);
  void dragTo(int x, int y);
  void endDrag() { drag_ = DragMode::None; }
  DragMode dragging() const { return drag_; }

  // Where the picture goes in a window of the given size. The picture's
  // centre is placed so that, under the initial view, its corners fall on
  // whole window pixels: the top-left corner at
  // ((windowWidth - pictureWidth) >> 1, (windowHeight - pictureHeight) >> 1).
  PictureTransform transform(int64_t windowWidth, int64_t windowHeight,
                             int64_t pictureWidth, int64_t pictureHeight) const;

 private:
  // Moves the picture by (dx, dy) window pixels on the screen, whatever the
  // current scale and rotation.
  void moveOnScreen(double dx, double dy);

  ViewPort port_;
  DragMode drag_ = DragMode::None;
  int lastX_ = 0;
  int lastY_ = 0;
};

}  // namespace quenvar::platform
