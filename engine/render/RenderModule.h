#pragma once
// Drawing in the engine, installed in one call.
//
// Components for level data: Camera (Camera.h), MeshFilter, MeshRenderer, SkyRenderer
// (MeshRenderer.h), Light, PostProcessVolume (Lighting.h), ParticleSystem, LineRenderer,
// TrailRenderer (Effects.h). Resources: meshes, materials, textures and post-processing
// profiles by generator (RenderResources.h). Scene settings: "render" (RenderSystem.h).
// Engine service: RenderService (settings, global shader values, the GL output once a run
// attaches one). Each scene gets a RenderSystem; the engine's world locator gives the main
// camera's screen point of a world point (what a headless script's "world" events use).
// Animation clips reach the renderer's material floats as "material:<name>".

#include "engine/data/LevelData.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderResources.h"
#include "engine/render/RenderService.h"
#include "engine/render/RenderSystem.h"

namespace sm {

RenderService& InstallRender(Engine& engine, LevelData& data);

} // namespace sm
