// The description of one still picture: a name, the sampling of both axes,
// the per-point value and the colouring of that value.
#pragma once

#include <quenvar/platform/needs_cxx20.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <quenvar/platform/image.h>
#include <quenvar/platform/numtext.h>

namespace quenvar {

using platform::RgbImage;
using platform::RgbPixel;

// A sampling range (from, step, to) of one axis.
template <class A>
struct Triple {
  A from{};
  A step{};
  A to{};
  friend bool operator==(const Triple&, const Triple&) = default;
};

// Immutable record of coordinate type A and value type B. Nothing is
// validated here: a zero step or a reversed range only matters when the
// picture is rendered.
template <class A, class B>
class Fractal {
 public:
  using Coordinate = A;
  using Value = B;
  using Func = std::function<B(A, A)>;
  using Coloring = std::function<RgbPixel(const B&)>;

  Fractal(std::string name, Triple<A> xRange, Triple<A> yRange, Func func, Coloring coloring)
      : name_(std::move(name)),
        xRange_(xRange),
        yRange_(yRange),
        func_(std::move(func)),
        coloring_(std::move(coloring)) {}

  const std::string& name() const { return name_; }
  const Triple<A>& xRange() const { return xRange_; }
  const Triple<A>& yRange() const { return yRange_; }
  const Func& func() const { return func_; }
  const Coloring& coloring() const { return coloring_; }

 private:
  std::string name_;
  Triple<A> xRange_;
  Triple<A> yRange_;
  Func func_;
  Coloring coloring_;
};

// The text form of a record is its name, whatever the surrounding precedence.
template <class A, class B>
std::string show(const Fractal<A, B>& f, int precedence = 0) {
  (void)precedence;
  return f.name();
}

// A sequence of records: "[" names separated by "," "]".
template <class A, class B>
std::string show(const std::vector<Fractal<A, B>>& fractals, int precedence = 0) {
  (void)precedence;
  return platform::showList(fractals, [](const Fractal<A, B>& f) { return f.name(); });
}

// col(f(x, y)): the colour of one sample, from a per-point function and a
// colouring given separately.
template <class A, class F, class C>
RgbPixel colorFunc(const F& f, const C& col, A x, A y) {
  return col(f(x, y));
}

}  // namespace quenvar
