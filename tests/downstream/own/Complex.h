// The program's own complex numbers, at global scope, with the plain
// product for squares: nothing of it may reach the library, nor the
// library's Complex reach here.
#pragma once

struct Complex {
  double re;
  double im;
};

inline Complex operator*(const Complex& a, const Complex& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

inline Complex operator+(const Complex& a, const Complex& b) { return {a.re + b.re, a.im + b.im}; }

// The n-th iterate of z -> z*z + c from x + yi, the program's way.
Complex juliaNum(const Complex& c, int n, double x, double y);
