/*
 * Flips one object's MeshFilter through a list of meshes; creation picks the opening frame and
 * finds the filter that later updates change.
 */
#include "game/city/Billboard.h"

#include "engine/render/RenderResources.h"
#include "engine/scene/Engine.h"
#include "game/city/BuildingToSpawn.h"

namespace sm {

void Billboard::Describe(Fields<Billboard>& f) {
    f.Field("_frames", &Billboard::_frames);
    f.Field("_speed", &Billboard::_speed);
}

void Billboard::CheckLoaded(LoadContext& ctx) const {
    RequireEntries(ctx, "_frames", _frames, "mesh");
}

void Billboard::OnCreate() {
    Random& random = GetRandom();
    // At the default _speed of 0.5 this leaves the first mesh 0.25 to 0.5 seconds.
    _wait = random.Range(0.0f, 0.25f);
    _meshFilter = GetGameObject().GetComponent<MeshFilter>();
    frame = random.Range(0, static_cast<int>(_frames.size()));
    Show();
}

void Billboard::OnUpdate() {
    _wait += GetTime().DeltaTime();
    if (_wait < _speed)
        return;
    if (++frame >= static_cast<int>(_frames.size()))
        frame = 0;
    // What ran past _speed is dropped, not carried into the next showing.
    _wait = 0;
    Show();
}

void Billboard::Show() {
    MeshFilter* filter = _meshFilter.Get();
    // With no frames, OnUpdate resets frame to 0 and 0 < 0 fails here, so nothing is indexed.
    if (filter && frame < static_cast<int>(_frames.size()))
        filter->SetMesh(_frames[frame]);
}

} // namespace sm
