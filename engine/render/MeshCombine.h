#pragma once
// Folds many meshes into one: each entry's vertices are moved into world space by its
// matrix, and all of them end up in a single sub-mesh, so the result draws in one call.

#include "engine/render/Mesh.h"

#include <memory>
#include <span>

namespace sm {

struct CombineEntry {
    std::shared_ptr<const Mesh> mesh;
    Mat4 world{1};
    int subMesh = -1; ///< -1 takes every sub-mesh of the entry
};

/// The caller keeps the total under Mesh::kMaxVertices16 to get 16-bit indices; a larger
/// total still combines, with 32-bit indices. Entries without a mesh are skipped; a mirroring
/// matrix flips its triangles so they keep facing outwards. Attributes missing from some
/// entries are filled with the defaults the renderer would draw them with.
std::shared_ptr<Mesh> CombineMeshes(std::span<const CombineEntry> entries,
                                    std::string name = "Combined");

} // namespace sm
