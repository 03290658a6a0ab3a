#pragma once
// A sign that shows its meshes one after another, like a flip-book.

#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

#include <memory>
#include <vector>

namespace sm {

class Mesh;

class Billboard : public Component {
public:
    static constexpr const char* kTypeName = "Billboard";

    std::vector<std::shared_ptr<Mesh>> _frames;
    /// Seconds each mesh is shown.
    float _speed = 0.5f;
    /// Seconds since the last change.
    float _wait = 0;
    /// Index of the mesh shown.
    int frame = 0;
    /// The mesh holder on this object.
    Ref<MeshFilter> _meshFilter;

    static void Describe(Fields<Billboard>& f);
    void CheckLoaded(LoadContext& ctx) const;

    /// Starts at a random frame and a random point of its first showing, so that signs put up
    /// together do not flip in step.
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Show();
};

} // namespace sm
