#pragma once
// Camera: what its object sees, as a component. The view follows the object's transform
// (camera space looks along the object's forward, +z) and the screen's size, so its screen
// <-> world helpers answer in the pixels the pointer reports (from the bottom left).
//
// Every enabled camera counts for visibility; the main camera — the enabled camera on an
// object tagged "MainCamera", else the first of the lowest depth — is the one drawn.
//
// Level data: {"type": "Camera", "orthographic": true, "orthographicSize": 10,
//   "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 1000, "lensShift": [0, 0],
//   "cullingMask": "Everything", "depth": 0, "backgroundColor": "#334455"}

#include "engine/render/CameraView.h"
#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"

namespace sm {

class Camera final : public Component {
public:
    static constexpr const char* kTypeName = "Camera";

    bool orthographic = false;
    float orthographicSize = 5; ///< half the view's height in world units
    float fieldOfView = 60;     ///< vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    /// The frame's centre off the view axis (CameraView::lensShift).
    Vec2 lensShift{0};
    LayerMask cullingMask = LayerMask::Everything();
    /// Among cameras that are not tagged, the lowest depth is the main one.
    float depth = 0;
    /// Seen where no sky is drawn.
    Color backgroundColor{0.2f, 0.22f, 0.26f};

    static void Describe(Fields<Camera>& f);

    /// The main camera of the scene, or nullptr (through the scene's drawing system).
    static Camera* Main(const Scene& scene);

    /// The view on a screen of `screen` pixels.
    CameraView View(IVec2 screen) const;
    /// The view on the engine's screen.
    CameraView View() const;

    float Aspect() const { return View().Aspect(); }
    /// Pixels from the bottom left of the screen; z = depth along the view in world units.
    Vec3 WorldToScreenPoint(const Vec3& world) const { return View().WorldToScreenPoint(world); }
    /// Screen x, y in pixels and z = depth in world units in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const { return View().ScreenToWorldPoint(screen); }
    Ray ScreenPointToRay(const Vec2& screen) const { return View().ScreenPointToRay(screen); }
    /// 0..1 across the screen, z = depth.
    Vec3 WorldToViewportPoint(const Vec3& world) const {
        return View().WorldToViewportPoint(world);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    uint64_t renderKey_ = 0;
};

} // namespace sm
