// The picture window: one bitmap picture shown in a window of its own, with
// the default view controls, until the program ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <quenvar/platform/image.h>

namespace quenvar::platform {

// A displayable picture: RGBA, four bytes per pixel, rows from the top.
struct BitmapPicture {
  int64_t width = 0;
  int64_t height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes
  bool cached = false;        // the display keeps it after its first upload
};

// The image's pixels with alpha 255, in the image's row order, marked for
// caching.
BitmapPicture bitmapPictureFromImage(const RgbImage& image);

struct Rgba {
  float red = 1.0f;
  float green = 1.0f;
  float blue = 1.0f;
  float alpha = 1.0f;
};

// Opens a window with the title, size and position (window pixels, top-left
// corner from the top-left of the screen), cleared to the background, and
// shows the picture centred at one window pixel per image pixel under the
// initial view. The picture is produced once, when the window first draws;
// redraws, view changes and resizes reuse it.
//
// View controls: r restores the initial view; left drag moves; Ctrl+left or
// right drag zooms; Alt+left or Ctrl+right drag rotates; wheel and Page
// Up/Down zoom by 0.85; arrows move 20 window pixels; Home/End rotate by 5
// degrees clockwise/anticlockwise.
//
// Never returns: Escape, or closing the window, flushes standard output and
// ends the program with status 0. An error raised while drawing (by the
// picture producer, a missing OpenGL command, ...) closes the window and is
// thrown from here, as is a missing GLUT entry.
[[noreturn]] void displayPictureWindow(const std::string& title, int width, int height,
                                       int x, int y, Rgba background,
                                       std::function<BitmapPicture()> picture);

}  // namespace quenvar::platform
