// A program for the window tests: shows a generated test pattern through
// displayPictureWindow and reports, when it ends, how often the picture and
// its pixels were computed.
//
// Arguments are word=value (the run-time options own everything that starts
// with "-"):
//   size=WxH           picture size (default 300x200)
//   window=WxH         window size (default 800x800)
//   title=TEXT         window title (default "probe window")
//   glut=A:B           GLUT library names to try instead of the usual ones
//   missing-gl=NAME    make this OpenGL command unresolvable
//   fail=TEXT          the picture producer throws platform::Error(TEXT)
//   again              after that failure, catch it and open a good window
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <quenvar/platform/error.h>
#include <quenvar/platform/gl_loader.h>
#include <quenvar/platform/glut_loader.h>
#include <quenvar/platform/image.h>
#include <quenvar/platform/toplevel.h>
#include <quenvar/platform/window.h>
#include "tests/window/pattern.h"

using namespace quenvar;  // for platform::

namespace {

long pictures = 0;
long points = 0;

void report() { std::fprintf(stdout, "pictures %ld points %ld\n", pictures, points); }

bool parseSize(const std::string& text, int& w, int& h) {
  return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2;
}

std::vector<std::string> splitColons(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  return platform::runMain(argc, argv, [&] {
    int width = 300, height = 200, windowWidth = 800, windowHeight = 800;
    std::string title = "probe window", fail, missingGl;
    bool again = false;
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      size_t eq = arg.find('=');
      std::string key = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
      if (key == "size") {
        if (!parseSize(value, width, height)) throw platform::Error("bad size " + value);
      } else if (key == "window") {
        if (!parseSize(value, windowWidth, windowHeight)) throw platform::Error("bad size " + value);
      } else if (key == "title") {
        title = value;
      } else if (key == "glut") {
        platform::glut::setLibraryNames(splitColons(value));
      } else if (key == "missing-gl") {
        missingGl = value;
      } else if (key == "fail") {
        fail = value;
      } else if (key == "again") {
        again = true;
      }
    }
    if (!missingGl.empty()) {
      platform::gl::setResolver([missingGl, real = platform::gl::defaultResolver()](const char* name) {
        return missingGl == name ? nullptr : real(name);
      });
    }
    std::atexit(report);
    std::cout << "opening " << title << "\n";  // buffered: shows that the exit path flushes
    auto show = [&](const std::string& failure) {
      platform::displayPictureWindow(title, windowWidth, windowHeight, 0, 0, platform::Rgba{},
                                     [=]() -> platform::BitmapPicture {
        ++pictures;
        if (!failure.empty()) throw platform::Error(failure);
        platform::RgbImage image =
            platform::generatePixelImage(width, height, [](int64_t x, int64_t y) {
              ++points;
              return windowtest::patternPixel(x, y);
            });
        return platform::bitmapPictureFromImage(image);
      });
    };
    if (!again) show(fail);
    try {
      show(fail);
    } catch (const platform::Error& e) {
      std::cout << "caught " << e.what() << "\n";
    }
    show("");
  });
}
