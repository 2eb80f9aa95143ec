#pragma once
// An axis-aligned 2D rectangle given by its minimum corner and its size. An aggregate: scripts
// convert it to and from {x=, y=, width=, height=} tables. Equality is approximate (each value
// within 1e-5), like the vectors'.
#include <cmath>

#include "engine/math/vector2.h"

namespace ruvo::engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  /// The rectangle spanning the two corners.
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  /// The minimum corner.
  constexpr Vector2 Position() const { return {x, y}; }
  /// Width and height.
  constexpr Vector2 Size() const { return {width, height}; }
  /// The centre point.
  constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// The minimum corner.
  constexpr Vector2 Min() const { return {XMin(), YMin()}; }
  /// The maximum corner.
  constexpr Vector2 Max() const { return {XMax(), YMax()}; }
  /// The smallest x (a negative width counts from the other side).
  constexpr float XMin() const { return width >= 0.0f ? x : x + width; }
  /// The smallest y.
  constexpr float YMin() const { return height >= 0.0f ? y : y + height; }
  /// The largest x.
  constexpr float XMax() const { return width >= 0.0f ? x + width : x; }
  /// The largest y.
  constexpr float YMax() const { return height >= 0.0f ? y + height : y; }
  /// True when `p` lies inside, the minimum edges included and the maximum edges excluded.
  constexpr bool Contains(Vector2 p) const {
    return p.x >= XMin() && p.x < XMax() && p.y >= YMin() && p.y < YMax();
  }

  /// Approximate equality: every value within 1e-5.
  friend bool operator==(Rect a, Rect b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f &&
           std::fabs(a.width - b.width) < 1e-5f && std::fabs(a.height - b.height) < 1e-5f;
  }
  friend bool operator!=(Rect a, Rect b) { return !(a == b); }
};

}  // namespace ruvo::engine
