/*
 * Shows one picture in a GLUT window and handles its view controls. displayPictureWindow resets
 * the shared Window state, registers the callbacks and runs the event loop. The first onDisplay
 * calls the picture producer and uploads the result as texture tiles; later draws reuse those
 * tiles under a matrix taken from the view state. Input callbacks change only that view state and
 * ask for a redraw. Callbacks run their bodies through guarded, which stores an exception and
 * stops the loop, so that displayPictureWindow can rethrow it or else exit with status 0.
 */
#include <quenvar/platform/window.h>

#include <errno.h>  // program_invocation_short_name

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <utility>

#include <quenvar/platform/error.h>
#include <quenvar/platform/gl_loader.h>
#include <quenvar/platform/glut_loader.h>
#include <quenvar/platform/view.h>

namespace quenvar::platform {

BitmapPicture bitmapPictureFromImage(const RgbImage& image) {
  BitmapPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  // The pixel count comes from the data, not from width * height; the integer division drops an
  // incomplete last pixel, so 8 bytes give 2 pixels.
  size_t pixels = image.data.size() / 3;
  picture.rgba.resize(pixels * 4);
  const uint8_t* in = image.data.data();
  uint8_t* out = picture.rgba.data();
  for (size_t i = 0; i < pixels; ++i) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = 255;
    in += 3;
    out += 4;
  }
  picture.cached = true;
  return picture;
}

namespace {

// OpenGL's unpack parameters, with which upload reads one tile straight out of the whole picture
// instead of copying it out first.
constexpr unsigned kUnpackRowLength = 0x0CF2;
constexpr unsigned kUnpackSkipRows = 0x0CF3;
constexpr unsigned kUnpackSkipPixels = 0x0CF4;

// One texture per tile, so that a picture wider or taller than the largest
// texture still shows whole.
struct Tile {
  unsigned texture = 0;
  PictureTile area;
};

// GLUT callbacks are plain functions: the one window's state lives here.
struct Window {
  Rgba background;
  std::function<BitmapPicture()> produce;
  bool uploaded = false;
  int64_t pictureWidth = 0;
  int64_t pictureHeight = 0;
  std::vector<Tile> tiles;
  int width = 0;
  int height = 0;
  ViewState view;
  // Set once, before the loop is told to stop; from then on guarded skips every callback body.
  bool leaving = false;
  std::exception_ptr error;  // raised in a callback, rethrown after the loop
};

Window& window() {
  static Window w;
  return w;
}

// Errors must not unwind through the window system's C frames: stop the
// event loop and raise them again once it has returned.
template <class Body>
void guarded(Body&& body) {
  Window& w = window();
  // Events may still arrive after the stop request; ignoring them keeps the first stored error
  // from being replaced.
  if (w.leaving) return;
  try {
    body();
  } catch (...) {
    w.error = std::current_exception();
    w.leaving = true;
    glut::leaveMainLoop();
  }
}

// Ends the loop without storing an error, which displayPictureWindow takes as a normal end.
void leave() {
  Window& w = window();
  if (w.leaving) return;
  w.leaving = true;
  glut::leaveMainLoop();
}

// Needs a current OpenGL context, hence the call from onDisplay and not before the window exists.
void upload(const BitmapPicture& picture) {
  Window& w = window();
  w.pictureWidth = picture.width;
  w.pictureHeight = picture.height;
  // An empty picture makes no tiles, and onDisplay then shows just the background.
  if (picture.width <= 0 || picture.height <= 0) return;
  int maxSize = 0;
  gl::getIntegerv(gl::kMaxTextureSize, &maxSize);
  gl::pixelStorei(gl::kUnpackAlignment, 1);
  // Row length is the stride of the whole picture in pixels. With a width of 5000, row r of a tile
  // at x 4096, y 0 starts at pixel 5000 * r + 4096.
  gl::pixelStorei(kUnpackRowLength, static_cast<int>(picture.width));
  for (const PictureTile& part : pictureTiles(picture.width, picture.height, std::max(maxSize, 64))) {
    Tile t{0, part};
    gl::genTextures(1, &t.texture);
    gl::bindTexture(gl::kTexture2D, t.texture);
    // The default minifying filter expects mipmaps. Only level 0 is supplied here, so without this
    // setting the texture would be incomplete and not be applied.
    gl::texParameteri(gl::kTexture2D, gl::kTextureMinFilter, static_cast<int>(gl::kNearest));
    gl::texParameteri(gl::kTexture2D, gl::kTextureMagFilter, static_cast<int>(gl::kNearest));
    gl::texParameteri(gl::kTexture2D, gl::kTextureWrapS, static_cast<int>(gl::kClampToEdge));
    gl::texParameteri(gl::kTexture2D, gl::kTextureWrapT, static_cast<int>(gl::kClampToEdge));
    gl::pixelStorei(kUnpackSkipPixels, static_cast<int>(part.x));
    gl::pixelStorei(kUnpackSkipRows, static_cast<int>(part.y));
    // The pointer is the start of the picture for every tile; the two skip values select the part.
    // OpenGL copies the pixels during the call.
    gl::texImage2D(gl::kTexture2D, 0, static_cast<int>(gl::kRgba8), static_cast<int>(part.width),
                   static_cast<int>(part.height), 0, gl::kRgba, gl::kUnsignedByte, picture.rgba.data());
    w.tiles.push_back(t);
  }
  // Unpack settings belong to the context, not to a texture, so they would also affect later
  // uploads.
  gl::pixelStorei(kUnpackRowLength, 0);
  gl::pixelStorei(kUnpackSkipPixels, 0);
  gl::pixelStorei(kUnpackSkipRows, 0);
}

void clearToBackground() {
  const Rgba& bg = window().background;
  gl::clearColor(bg.red, bg.green, bg.blue, bg.alpha);
  gl::clear(gl::kColorBufferBit);
}

void onDisplay() {
  guarded([] {
    Window& w = window();
    if (!w.uploaded) {
      // Show the background while the picture is computed.
      clearToBackground();
      glut::swapBuffers();
      // Runs inside the callback, so no events are handled until it returns. If it throws, guarded
      // ends the loop.
      BitmapPicture picture = w.produce();
      // Frees whatever the producer captured; uploaded keeps it from being called again.
      w.produce = nullptr;
      gl::disable(gl::kDepthTest);
      gl::disable(gl::kBlend);
      gl::disable(gl::kDither);
      upload(picture);
      w.uploaded = true;  // the picture's bytes are released here: the textures hold them
    }
    gl::viewport(0, 0, w.width, w.height);
    gl::matrixMode(gl::kProjection);
    gl::loadIdentity();
    // Bottom is the height and top is 0, which puts y = 0 at the upper edge.
    gl::ortho(0.0, w.width, w.height, 0.0, -1.0, 1.0);  // window pixels, y down
    PictureTransform t = w.view.transform(w.width, w.height, w.pictureWidth, w.pictureHeight);
    // OpenGL reads matrices column by column: x' = a*x + c*y + tx and y' = b*x + d*y + ty. With a
    // = d = 2, b = c = 0, tx = 10 and ty = 20, picture point (3, 4) lands on window pixel (16,
    // 28).
    const double matrix[16] = {t.a, t.b, 0, 0, t.c, t.d, 0, 0, 0, 0, 1, 0, t.tx, t.ty, 0, 1};
    gl::matrixMode(gl::kModelview);
    gl::loadMatrixd(matrix);
    clearToBackground();
    if (!w.tiles.empty()) {
      gl::enable(gl::kTexture2D);
      // Texels replace the current colour instead of being multiplied by it.
      gl::texEnvi(gl::kTextureEnv, gl::kTextureEnvMode, static_cast<int>(gl::kReplace));
      for (const Tile& tile : w.tiles) {
        const PictureTile& a = tile.area;
        double x0 = static_cast<double>(a.x), y0 = static_cast<double>(a.y);
        double x1 = x0 + static_cast<double>(a.width), y1 = y0 + static_cast<double>(a.height);
        gl::bindTexture(gl::kTexture2D, tile.texture);
        gl::begin(gl::kQuads);
        // Texture row 0 is the tile's top row, since the picture is stored from the top, so it
        // pairs with y0 and needs no flip.
        gl::texCoord2d(0.0, 0.0);
        gl::vertex2d(x0, y0);
        gl::texCoord2d(1.0, 0.0);
        gl::vertex2d(x1, y0);
        gl::texCoord2d(1.0, 1.0);
        gl::vertex2d(x1, y1);
        gl::texCoord2d(0.0, 1.0);
        gl::vertex2d(x0, y1);
        gl::end();
      }
      gl::disable(gl::kTexture2D);
    }
    glut::swapBuffers();
  });
}

void onReshape(int width, int height) {
  guarded([&] {
    Window& w = window();
    // Only records the size; onDisplay sets the viewport and projection from it at each draw.
    w.width = width;
    w.height = height;
    glut::postRedisplay();
  });
}

void stepView(ViewStep s) {
  window().view.step(s);
  glut::postRedisplay();
}

void onKeyboard(unsigned char key, int, int) {
  guarded([&] {
    if (key == 27) {
      leave();
    } else if (key == 'r') {
      stepView(ViewStep::Restore);
    }
  });
}

void onSpecial(int key, int, int) {
  guarded([&] {
    switch (key) {
      case glut::kKeyLeft: stepView(ViewStep::MoveLeft); break;
      case glut::kKeyRight: stepView(ViewStep::MoveRight); break;
      case glut::kKeyUp: stepView(ViewStep::MoveUp); break;
      case glut::kKeyDown: stepView(ViewStep::MoveDown); break;
      case glut::kKeyPageUp: stepView(ViewStep::ZoomIn); break;
      case glut::kKeyPageDown: stepView(ViewStep::ZoomOut); break;
      case glut::kKeyHome: stepView(ViewStep::RotateClockwise); break;
      case glut::kKeyEnd: stepView(ViewStep::RotateAnticlockwise); break;
      default: break;
    }
  });
}

void onMouse(int button, int state, int x, int y) {
  guarded([&] {
    ViewState& view = window().view;
    if (button == glut::kWheelUp || button == glut::kWheelDown) {
      // A wheel notch arrives as a button press and release; acting on the press alone gives one
      // zoom step per notch.
      if (state == glut::kDown) stepView(button == glut::kWheelUp ? ViewStep::ZoomIn : ViewStep::ZoomOut);
      return;
    }
    if (state == glut::kUp) {
      view.endDrag();
      return;
    }
    if (view.dragging() != DragMode::None) return;  // the first button rules the drag
    // Any button other than left and right counts as Middle.
    MouseButton b = button == glut::kLeftButton    ? MouseButton::Left
                    : button == glut::kRightButton ? MouseButton::Right
                                                   : MouseButton::Middle;
    // Modifiers are read only at the press, so the drag mode chosen here does not follow keys
    // pressed or released during the drag.
    int m = glut::getModifiers();
    Modifiers mods{(m & glut::kActiveShift) != 0, (m & glut::kActiveCtrl) != 0,
                   (m & glut::kActiveAlt) != 0};
    view.beginDrag(dragModeFor(b, mods), x, y);
  });
}

void onMotion(int x, int y) {
  guarded([&] {
    ViewState& view = window().view;
    if (view.dragging() == DragMode::None) return;
    view.dragTo(x, y);
    glut::postRedisplay();
  });
}

}  // namespace

void displayPictureWindow(const std::string& title, int width, int height, int x, int y,
                          Rgba background, std::function<BitmapPicture()> picture) {
  Window& w = window();
  // Also clears leaving and error; with leaving still set, guarded would skip every callback of
  // the new window.
  w = Window{};  // a fresh window also after an earlier one ended with an error
  w.background = background;
  w.produce = std::move(picture);
  w.width = width;
  w.height = height;

  static char* argv[] = {program_invocation_short_name, nullptr};
  // GLUT sees just the program name, so none of the program's own arguments are taken as GLUT
  // options.
  int argc = 1;
  glut::init(&argc, argv);
  glut::initDisplayMode(glut::kRgba | glut::kDouble);
  glut::initWindowSize(width, height);
  glut::initWindowPosition(x, y);
  glut::createWindow(title.c_str());
  // Let the loop return when the window is closed, so that we end the
  // program ourselves, the same way as for Escape.
  glut::setOption(glut::kActionOnWindowClose, glut::kActionMainLoopReturns);
  glut::displayFunc(onDisplay);
  glut::reshapeFunc(onReshape);
  glut::keyboardFunc(onKeyboard);
  glut::specialFunc(onSpecial);
  glut::mouseFunc(onMouse);
  glut::motionFunc(onMotion);
  // A callback that fails stops the loop with this: make sure it is there
  // now, since nothing may be thrown back through the window system.
  glut::entry("glutLeaveMainLoop");
  glut::mainLoop();

  // Comes before the exit, so that a failed callback reaches the caller as an exception and not as
  // status 0.
  if (w.error) std::rethrow_exception(w.error);
  std::cout.flush();
  std::fflush(stdout);
  // Runs static destructors and exit handlers, but not the destructors of local objects in the
  // callers.
  std::exit(0);
}

}  // namespace quenvar::platform
