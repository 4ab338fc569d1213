#pragma once

#include <algorithm>

using KvReal = double;

/// Reals closer than this are equal.
inline constexpr KvReal kTolerance = 1e-8;

constexpr bool IsNear(KvReal a, KvReal b) { return a - b < kTolerance && b - a < kTolerance; }
constexpr bool IsWithin(KvReal value, KvReal minimum, KvReal maximum) {
  return value >= minimum - kTolerance && value <= maximum + kTolerance;
}

/// A position or a size. y grows downwards.
struct KvPoint {
  KvReal x = 0;
  KvReal y = 0;

  constexpr KvPoint operator+(KvPoint other) const { return {x + other.x, y + other.y}; }
  constexpr KvPoint operator-(KvPoint other) const { return {x - other.x, y - other.y}; }
  constexpr KvPoint operator-() const { return {-x, -y}; }
  constexpr bool operator==(const KvPoint&) const = default;
};

struct KvRect {
  KvReal left = 0;
  KvReal top = 0;
  KvReal right = 0;
  KvReal bottom = 0;

  static constexpr KvRect At(KvReal x, KvReal y, KvReal width, KvReal height) { return {x, y, x + width, y + height}; }
  static constexpr KvRect At(KvPoint origin, KvPoint size) { return At(origin.x, origin.y, size.x, size.y); }

  constexpr KvReal Width() const { return right - left; }
  constexpr KvReal Height() const { return bottom - top; }
  constexpr KvPoint Origin() const { return {left, top}; }
  constexpr KvPoint Size() const { return {Width(), Height()}; }
  constexpr KvPoint Center() const { return {(left + right) / 2, (top + bottom) / 2}; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(KvPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  constexpr bool Intersects(const KvRect& other) const { return !Intersection(other).IsEmpty(); }

  [[nodiscard]] constexpr KvRect MovedBy(KvPoint offset) const { return At(Origin() + offset, Size()); }
  [[nodiscard]] constexpr KvRect MovedTo(KvPoint origin) const { return At(origin, Size()); }
  [[nodiscard]] constexpr KvRect Inset(KvReal dx, KvReal dy) const {
    return {left + dx, top + dy, right - dx, bottom - dy};
  }

  /// A rectangle of that size around this one's centre.
  [[nodiscard]] constexpr KvRect Centered(KvPoint size) const {
    return Inset((Width() - size.x) / 2, (Height() - size.y) / 2);
  }

  [[nodiscard]] constexpr KvRect Intersection(const KvRect& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
  }

  [[nodiscard]] constexpr KvRect Union(const KvRect& other) const {
    if (IsEmpty() || other.IsEmpty()) return IsEmpty() ? other : *this;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
  }

  constexpr bool operator==(const KvRect&) const = default;
};

/// Maps (x, y) to (a x + c y + e, b x + d y + f).
struct KvMatrix {
  KvReal a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static constexpr KvMatrix Scale(KvReal x, KvReal y) { return {.a = x, .d = y}; }

  constexpr KvPoint Transform(KvPoint p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }

  /// This, and then `next`.
  [[nodiscard]] constexpr KvMatrix Then(const KvMatrix& next) const {
    const KvPoint origin = next.Transform({e, f});
    return {a * next.a + b * next.c,
            a * next.b + b * next.d,
            c * next.a + d * next.c,
            c * next.b + d * next.d,
            origin.x,
            origin.y};
  }

  constexpr bool operator==(const KvMatrix&) const = default;
};

/// Components from 0 to 1.
struct KvColor {
  KvReal red = 0, green = 0, blue = 0, alpha = 1;

  /// From 0xRRGGBB.
  static constexpr KvColor Hex(unsigned rgb) {
    return {(rgb >> 16 & 255) / 255.0, (rgb >> 8 & 255) / 255.0, (rgb & 255) / 255.0};
  }

  [[nodiscard]] constexpr KvColor WithAlpha(KvReal opacity) const { return {red, green, blue, opacity}; }
  constexpr bool operator==(const KvColor&) const = default;
};
