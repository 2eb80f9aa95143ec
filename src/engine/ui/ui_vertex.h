#pragma once
// One vertex of a UI graphic's mesh: position in the graphic's local space, colour, and four
// texture coordinate channels (uv0 is the sprite's; the others are passed to shaders only
// when the canvas enables them, see AdditionalCanvasShaderChannels).
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace ruvo::engine {

struct UIVertex {
  Vector3 position;
  Color color = Color::White;
  Vector2 uv0;
  Vector2 uv1;
  Vector2 uv2;
  Vector2 uv3;
};

}  // namespace ruvo::engine
