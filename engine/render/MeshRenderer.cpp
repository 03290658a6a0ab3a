/*
 * Keeps the materials and meshes of scene objects and turns them into draw items for the render
 * system. A renderer joins its scene's system on enable and leaves it on disable. In between,
 * Changed() compares the present state with what Taken() remembered, so items and bounds need
 * taking again only after a difference. Setters report through the revision counter, while pose,
 * layer and mesh are compared directly. The sky renderer gives no items and fills an environment
 * slot instead.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderResources.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"

namespace sm {

// ---- RendererComponent ----------------------------------------------------------------------

std::shared_ptr<Material> RendererComponent::SharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void RendererComponent::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    // Flags of the old list say nothing about the new materials. With none left, GetMaterial()
    // treats each material as shared and copies it before handing it out.
    ownMaterial_.clear();
    Touch();
}

void RendererComponent::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_.front() = std::move(material);
    // The new first material counts as shared, so the next GetMaterial(0) copies it; the flags of
    // the other materials still hold.
    if (!ownMaterial_.empty())
        ownMaterial_.front() = false;
    Touch();
}

std::shared_ptr<Material> RendererComponent::GetMaterial(size_t index) {
    if (index >= materials_.size() || !materials_[index])
        return nullptr;
    // Missing flags read as false, so a clone, which starts without flags, makes its own copies
    // even of materials that were already instances.
    ownMaterial_.resize(materials_.size(), false);
    if (!ownMaterial_[index]) {
        auto copy = std::make_shared<Material>(*materials_[index]);
        copy->SetName(materials_[index]->Name() + " (Instance)");
        materials_[index] = std::move(copy);
        ownMaterial_[index] = true;
        Touch();
    }
    return materials_[index];
}

bool RendererComponent::IsVisible() const {
    RenderSystem* system = RenderSystem::Of(GetScene());
    return system && system->IsVisible(*this);
}

void RendererComponent::OnEnable() {
    if (RenderSystem* system = RenderSystem::Of(GetScene()))
        system->Add(*this);
}

void RendererComponent::OnDisable() {
    if (RenderSystem* system = RenderSystem::Of(GetScene()))
        system->Remove(*this);
}

bool RendererComponent::Changed() const {
    // True before the first Taken(), because revision_ starts at 1 and takenRevision_ at 0.
    return revision_ != takenRevision_ || GetTransform().PoseStamp() != takenPose_ ||
           GetGameObject().Layer() != takenLayer_;
}

void RendererComponent::Taken() {
    takenRevision_ = revision_;
    takenPose_ = GetTransform().PoseStamp();
    takenLayer_ = GetGameObject().Layer();
}

// ---- MeshFilter -----------------------------------------------------------------------------

void MeshFilter::Describe(Fields<MeshFilter>& f) {
    f.Field("mesh", &MeshFilter::mesh_);
}

const std::shared_ptr<Mesh>& MeshFilter::GetMesh() {
    if (!mesh_)
        mesh_ = std::make_shared<Mesh>("Mesh");
    return mesh_;
}

// ---- MeshRenderer ---------------------------------------------------------------------------

void MeshRenderer::Describe(Fields<MeshRenderer>& f) {
    RendererComponent::Describe(f);
    f.Field("castShadows", &MeshRenderer::castShadows_);
}

void MeshRenderer::SetCastShadows(bool cast) {
    castShadows_ = cast;
    Touch();
}

MeshFilter* MeshRenderer::Filter() const {
    if (!filter_)
        filter_ = GetGameObject().GetComponent<MeshFilter>();
    return filter_.Get();
}

Bounds MeshRenderer::WorldBounds() const {
    MeshFilter* filter = Filter();
    const Transform& t = GetTransform();
    if (!filter || !filter->SharedMesh())
        return {t.Position(), Vec3(0)};
    return filter->SharedMesh()->GetBounds().Transformed(t.LocalToWorld());
}

void MeshRenderer::Items(std::vector<DrawItem>& out) const {
    MeshFilter* filter = Filter();
    if (!filter || !filter->SharedMesh())
        return;
    const std::shared_ptr<Mesh>& mesh = filter->SharedMesh();
    Mat4 world = GetTransform().LocalToWorld();
    int layer = GetGameObject().Layer();
    const auto& materials = SharedMaterials();
    // A sub-mesh takes the material of the same index. Three materials on a mesh with two
    // sub-meshes give items 0 and 1 at most, and a null material skips its sub-mesh without
    // shifting the others.
    for (size_t i = 0; i < materials.size() && int(i) < mesh->SubMeshCount(); ++i)
        if (materials[i])
            out.push_back({mesh, int(i), materials[i], world, layer, castShadows_});
}

bool MeshRenderer::Changed() const {
    MeshFilter* filter = Filter();
    // MeshFilter::SetMesh() does not touch the renderer, so a swapped mesh is noticed by its
    // address and an edited one by its version.
    const Mesh* mesh = filter ? filter->SharedMesh().get() : nullptr;
    return RendererComponent::Changed() || mesh != takenMesh_ ||
           (mesh && mesh->Version() != takenMeshVersion_);
}

void MeshRenderer::Taken() {
    RendererComponent::Taken();
    MeshFilter* filter = Filter();
    takenMesh_ = filter ? filter->SharedMesh().get() : nullptr;
    takenMeshVersion_ = takenMesh_ ? takenMesh_->Version() : 0;
}

// ---- SkyRenderer ----------------------------------------------------------------------------

void SkyRenderer::Describe(Fields<SkyRenderer>& f) {
    RendererComponent::Describe(f);
    f.Enum("backdrop", &SkyRenderer::backdrop,
           {{"Sky", Slot::Sky}, {"Background", Slot::Background}});
}

Bounds SkyRenderer::WorldBounds() const {
    return {GetTransform().Position(), Vec3(0)};
}

void SkyRenderer::Backdrop(Environment& env) const {
    std::shared_ptr<const Material>& slot = backdrop == Slot::Sky ? env.sky : env.background;
    // The first renderer with a material wins the slot; one without leaves it empty for the next.
    if (!slot)
        slot = SharedMaterial();
}

} // namespace sm
