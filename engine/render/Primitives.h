#pragma once
// Small building-block meshes (flat-shaded, clockwise front faces).

#include "engine/render/Mesh.h"

#include <memory>

namespace sm {

/// A box centred on the origin, 24 vertices so each face has its own normal.
std::shared_ptr<Mesh> MakeBox(const Vec3& size = Vec3(1), const Color& color = Color::White());
/// A quad in the xy plane centred on the origin, facing -z (towards an identity camera).
std::shared_ptr<Mesh> MakeQuad(const Vec2& size = Vec2(1), const Color& color = Color::White());

} // namespace sm
