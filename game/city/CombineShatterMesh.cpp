/*
 * Moves resting pieces from the shared waiting list into the current combined mesh. A repeating
 * call collects a batch, which takes the pieces out of physics and puts their mesh filters into a
 * buffer of fixed size, then bakes those meshes together with the mesh combined so far. When the
 * vertex limit is reached, the current mesh is finished first and only then sealed, because
 * sealing points _shatteredBuildingMF at a new, separate object.
 */
#include "game/city/CombineShatterMesh.h"

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "game/city/PieceRigidbody.h"
#include "game/frame/CameraInstance.h"
#include "game/ui/Graphics.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sm {

void CombineShatterMesh::Describe(Fields<CombineShatterMesh>& f) {
    f.Field("_shatteredBuildingMF", &CombineShatterMesh::_shatteredBuildingMF);
    f.Field("_repeatCheckDelay", &CombineShatterMesh::_repeatCheckDelay);
    f.Field("_batchProcessMerge", &CombineShatterMesh::_batchProcessMerge);
    f.Field("_farLife", &CombineShatterMesh::_farLife);
    f.Field("_farDistance", &CombineShatterMesh::_farDistance);
    f.Method("CombineShatteredMesh", &CombineShatterMesh::CombineShatteredMesh);
}

void CombineShatterMesh::CheckLoaded(LoadContext& ctx) const {
    const MeshFilter* filter = _shatteredBuildingMF.Get();
    if (!filter || !filter->GetGameObject().GetComponent<MeshRenderer>()) {
        LoadContext::Scope at(ctx, "_shatteredBuildingMF");
        ctx.Fail("the first combined mesh (a MeshFilter beside a MeshRenderer)");
    }
    // The batch writes a slot before it compares the count with this size, so a size of 0 would
    // write past the buffer.
    if (_batchProcessMerge < 1) {
        LoadContext::Scope at(ctx, "_batchProcessMerge");
        ctx.Fail("a batch of at least one piece");
    }
    if (!(_repeatCheckDelay > 0)) {
        LoadContext::Scope at(ctx, "_repeatCheckDelay");
        ctx.Fail("a merge interval above 0 seconds");
    }
    for (size_t i = 0; i < _farLife.size(); ++i)
        if (!(_farLife[i] > 0 && std::isfinite(_farLife[i]))) {
            LoadContext::Scope at(ctx, "_farLife");
            LoadContext::Scope entry(ctx, i);
            ctx.Fail("a life above 0 seconds for far pieces, not " + std::to_string(_farLife[i]));
        }
    if (!(_farDistance > 0 && std::isfinite(_farDistance))) {
        LoadContext::Scope at(ctx, "_farDistance");
        ctx.Fail("a distance above 0 beyond which pieces count as far");
    }
}

// With two entries, levels 0 and 1 use them and level 2 gets infinity, which no finite age
// reaches.
float CombineShatterMesh::FarLife() const {
    size_t level = Graphics::Level(GetEngine());
    return level < _farLife.size() ? _farLife[level] : std::numeric_limits<float>::infinity();
}

// Without a main camera distance cannot count, and only being out of view makes a piece remote.
bool CombineShatterMesh::Remote(const PieceRigidbody& piece) const {
    if (!piece.Seen())
        return true;
    const Camera* camera = CameraInstance::Instance();
    return camera && glm::distance(camera->GetTransform().Position(),
                                   piece.GetTransform().Position()) > _farDistance;
}

void CombineShatterMesh::OnCreate() {
    // Sized once here; the batch writes by index and never grows it, so the size must not be
    // raised later without resizing the buffer.
    _processMeshFilters.assign(size_t(_batchProcessMerge), {});
    InvokeRepeating("CombineShatteredMesh", _repeatCheckDelay, _repeatCheckDelay);
}

// Walks from the back, where shattering appends, and stops once the batch is full. Pieces that are
// gone, discarded or taken lose their entry; the others keep their place and order for a later
// pass.
int CombineShatterMesh::GetBatchMeshMergeProcess() {
    // Entries leaving the list are cleared during the walk and swept out in one pass over what
    // the walk reached: erasing each from the middle of a long list is quadratic.
    int filled = 0;
    size_t lowest = _pieceRigidbodies.size();
    const float farLife = FarLife();
    for (size_t i = _pieceRigidbodies.size(); i-- > 0;) {
        // Marks how far down the walk got. If 5000 pieces wait and the batch fills at index 3900,
        // the sweep touches 3900 to 4999 and leaves the older entries alone.
        lowest = i;
        PieceRigidbody* piece = _pieceRigidbodies[i].Get();
        if (!piece || piece->Destroying()) {
            _pieceRigidbodies[i] = {};
            continue;
        }
        const bool outlived = piece->Age() >= farLife && Remote(*piece);
        // Only an unseen piece is discarded while moving. One that is far away but seen fails the
        // resting test below and goes on waiting.
        if (outlived && !piece->IsResting() && !piece->Seen()) {
            piece->Discard();
            _pieceRigidbodies[i] = {};
            continue;
        }
        // Past its far life a piece needs only to rest; before that it must also have moved, so
        // pieces still lying as they were made are left alone.
        if (!(outlived ? piece->IsResting() : piece->IsRestingAfterMoved()))
            continue;
        _processMeshFilters[size_t(filled++)] = piece->GetGameObject().GetComponent<MeshFilter>();
        // Cleared as the piece is handed over, so that a later pass cannot take it a second time.
        _pieceRigidbodies[i] = {};
        piece->RemoveFromPhysics();
        if (filled == _batchProcessMerge)
            break;
    }
    auto from = _pieceRigidbodies.begin() + long(lowest);
    _pieceRigidbodies.erase(
        std::remove_if(from, _pieceRigidbodies.end(), [](const auto& r) { return !r; }),
        _pieceRigidbodies.end());
    return filled;
}

void CombineShatterMesh::CombineShatteredMesh() {
    Profile::Scope measured(GetEngine().GetProfile(), "merge");
    int n = GetBatchMeshMergeProcess();
    if (n == 0)
        return;
    size_t vertices = _shatteredBuildingMF->GetMesh()->VertexCount();
    // One entry more than there are pieces: the last is for the mesh combined so far, which each
    // bake has to include because its result replaces that mesh.
    std::vector<CombineEntry> combine(size_t(n) + 1);
    int start = 0;
    int i = 0;
    for (; i < n; ++i) {
        MeshFilter* slot = _processMeshFilters[size_t(i)].Get();
        if (!slot)
            break;
        vertices += slot->GetMesh()->VertexCount();
        // With 63000 vertices combined, a piece of 1200 would make 64200, so the mesh is closed
        // without that piece, which opens the next one.
        if (vertices >= kVertexLimit) {
            // Cut to the pieces since the last seal plus the old mesh. With n = 10 and a seal at i
            // = 4, this list has 5 entries; the next has 7, for pieces 4 to 9 and the new mesh,
            // and piece 4 goes to index 0 because start is now 4.
            combine.resize(size_t(i - start) + 1);
            FinishAddingMesh(i - start, combine);
            SealCombinedMesh();
            combine.assign(size_t(n - i) + 1, {});
            start = i;
            vertices = 0;
        }
        combine[size_t(i - start)] = {slot->GetMesh(),
                                      _shatteredBuildingMF->GetTransform().WorldToLocal() *
                                          slot->GetTransform().LocalToWorld()};
        // The combined mesh draws the piece from now on; left active, its object would be drawn a
        // second time.
        slot->GetGameObject().SetActive(false);
        ++merged_;
    }
    FinishAddingMesh(i - start, combine);
}

void CombineShatterMesh::FinishAddingMesh(int originalMeshIndex,
                                          std::vector<CombineEntry>& combine) {
    MeshFilter& filter = *_shatteredBuildingMF;
    std::shared_ptr<Mesh> old = filter.GetMesh();
    combine[size_t(originalMeshIndex)] = {old, filter.GetTransform().LocalToWorld()};
    if (combine.size() != size_t(originalMeshIndex) + 1)
        log::Warning("originalMeshIndex != combine.Length -1");
    filter.SetMesh(CombineMeshes(combine, "mesh"));
    // Emptied only after the bake has read it, since the entry in the list points to this same
    // mesh.
    old->Clear();
}

// A full combined mesh stays where it is; the next pieces go into a fresh object beside it,
// drawn with the same material.
void CombineShatterMesh::SealCombinedMesh() {
    // Fetched before _shatteredBuildingMF is redirected below, as the full mesh is not reachable
    // through this class afterwards.
    MeshRenderer* current = _shatteredBuildingMF->GetGameObject().GetComponent<MeshRenderer>();
    GameObject& next = GetScene().CreateObject("mesh");
    auto* renderer = next.AddComponent<MeshRenderer>();
    if (current)
        renderer->SetSharedMaterials({current->SharedMaterial()});
    next.GetTransform().SetParent(&GetTransform(), true);
    _shatteredBuildingMF = next.AddComponent<MeshFilter>();
}

} // namespace sm
