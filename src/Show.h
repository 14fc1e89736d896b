// Showing a picture in a window instead of saving it: 800 x 800 at the top
// left of the screen, titled with the picture's name, on white, with the
// default view controls. The picture is rendered when the window first
// draws, once.
#pragma once

#include <quenvar/platform/needs_cxx20.h>

#include <functional>
#include <string>

#include <quenvar/Fractal.h>
#include <quenvar/Main.h>
#include <quenvar/platform/image.h>

namespace quenvar {

inline constexpr int showWindowWidth = 800;
inline constexpr int showWindowHeight = 800;
inline constexpr int showWindowX = 0;
inline constexpr int showWindowY = 0;

// Opens the window titled `name` and shows the image that `render` makes at
// the first draw. Never returns: Escape or closing the window ends the
// program with status 0; an error while rendering (or a missing GLUT entry
// or OpenGL command) is thrown from here, for the top-level handler.
[[noreturn]] void showRenderedImage(const std::string& name, std::function<RgbImage()> render);

// Shows imageFromFractal f in its window.
template <class A, class B>
[[noreturn]] void showFractal(const Fractal<A, B>& f) {
  showRenderedImage(f.name(), [f] { return imageFromFractal(f); });
}

extern template void showFractal(const NumFractal&);
extern template void showFractal(const StepsFractal&);

}  // namespace quenvar
