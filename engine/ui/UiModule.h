#pragma once
// The interface in the engine, installed in one call.
//
// Where things are in engine/ui:
//   UiSystem.h              one scene's interface: layout pass, pointer ray cast and dispatch
//   Canvas.h                the root that scales with the screen, and RectMask (clipping)
//   RectTransform.h         an element's rectangle: anchors, pivot, offsets
//   Graphic.h               what drawn elements share (tint, hit test, triangles); UiImage.h,
//                           UiText.h the two kinds
//   PointerHandlers.h       what a component implements to hear the pointer; Button.h,
//                           PointerTrigger.h and ScrollRect.h implement it; UiCall.h is the
//                           call by name level data attaches to them
//   AnimatorController.h    states, clips and transitions read from level data; Animator.h
//                           plays one on its object
//   Sprite.h, VectorIcon.h  pictures, and the vector icons drawn into them
//   Atlas.h, Font.h         the one texture (glyphs, sprite copies) and the typeface
//   DrawList.h              what the frame hands to the renderer
//   JsonRead.h              small readers for the level-data formats above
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
