/*
 * Hands the window layer a title, a fixed geometry and a callback that renders and converts the
 * picture only when called.
 */
#include <quenvar/Show.h>

#include <utility>

#include <quenvar/platform/window.h>

namespace quenvar {

void showRenderedImage(const std::string& name, std::function<RgbImage()> render) {
  platform::displayPictureWindow(name, showWindowWidth, showWindowHeight, showWindowX,
                                 showWindowY, platform::Rgba{1.0f, 1.0f, 1.0f, 1.0f},
                                 [render = std::move(render)] {
                                   return platform::bitmapPictureFromImage(render());
                                 });
}

// Show.h declares these extern, so callers link to the code generated here.
template void showFractal(const NumFractal&);
template void showFractal(const StepsFractal&);

}  // namespace quenvar
