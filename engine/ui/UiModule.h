#pragma once
// The interface in the engine, installed in one call.
//
// Components for level data: Canvas, RectTransform, RectMask, Image, Text, Button,
// PointerTrigger, ScrollRect, Animator. Resources: "sprite" (generators "icon" and "rounded",
// VectorIcon.h) and "animator" (generator "controller", AnimatorController.h).
// Engine services: UiFonts (the typeface) and AnimatableProperties (where other modules add
// what clips can animate, before or after this is installed: AnimatablePropertiesOf). Each scene
// gets a UiSystem (UiSystem.h); the engine's frame-start hook sends its pointer events, and the
// engine's element locator finds the screen centre of a named element in the current scene (what a
// headless script's "press" uses).

#include "engine/data/LevelData.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "engine/ui/VectorIcon.h"

namespace sm {

void InstallUi(Engine& engine, LevelData& data);

/// The engine's animatable properties, made at the first ask.
AnimatableProperties& AnimatablePropertiesOf(Engine& engine);

/// Pixels per canvas unit of a canvas with the default reference resolution and blend on
/// the engine's screen now: the scale icons are first drawn at when level data is read.
float DefaultUiScale(Engine& engine);

} // namespace sm
