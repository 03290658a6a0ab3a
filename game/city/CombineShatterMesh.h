#pragma once
// The merger: twice a second it takes pieces that have come to rest out of physics and bakes
// them into a few large static meshes drawn with one material, newest pieces first.

#include "engine/render/MeshCombine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

#include <vector>

namespace sm {

class PieceRigidbody;

class CombineShatterMesh : public Component {
public:
    static constexpr const char* kTypeName = "CombineShatterMesh";
    /// A combined mesh is sealed before it would reach this many vertices, which keeps it
    /// addressable with 16-bit indices.
    static constexpr size_t kVertexLimit = 64000;

    /// Pieces waiting to be merged, for the whole run; shattering appends to it.
    static inline std::vector<Ref<PieceRigidbody>> _pieceRigidbodies;

    Ref<MeshFilter> _shatteredBuildingMF;
    float _repeatCheckDelay = 0.5f;
    int _batchProcessMerge = 1000;
    std::vector<Ref<MeshFilter>> _processMeshFilters;
    /// Seconds a piece out of view or far from the camera stays in physics, one per graphics
    /// level from 0; the levels after them keep every piece until it rests turned or leaves
    /// the view. Once that long loose, such a piece is merged when it rests, however it lies,
    /// and one still moving out of view is discarded as a piece that leaves the view is.
    std::vector<float> _farLife;
    /// Farther than this from the main camera a piece counts as far.
    float _farDistance = 60;

    static void Describe(Fields<CombineShatterMesh>& f);
    void CheckLoaded(LoadContext& ctx) const;

    void OnCreate() override;

    void CombineShatteredMesh();
    /// Fills the batch with resting pieces, newest first; how many slots were filled.
    int GetBatchMeshMergeProcess();
    void FinishAddingMesh(int originalMeshIndex, std::vector<CombineEntry>& combine);

    /// Pieces merged by this merger so far.
    int Merged() const { return merged_; }

private:
    void SealCombinedMesh();
    /// _farLife of the graphics level in force; infinity where it keeps every piece.
    float FarLife() const;
    /// Out of view or far from the main camera.
    bool Remote(const PieceRigidbody& piece) const;

    int merged_ = 0;
};

} // namespace sm
