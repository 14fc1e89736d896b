// The program's own main module: a picture description of its own, under
// the same short names as the library's.
#pragma once

#include <string>

#include <Complex.h>

struct Fractal {
  std::string name;
  Complex c;
  int count;
};

// The program's picture and its one-line description.
Fractal ownFractal();
std::string show(const Fractal& f);
