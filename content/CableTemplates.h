#pragma once
// Cables hung between two fixed points, made as templates from a few numbers. The call
//
//   "StreetWire": {"generator": "cable", "span": 60, "segments": 12, "thickness": 0.12,
//                  "mass": 0.4, "layer": "Cables", "color": "#2b2d31", "material": "Wire"}
//
// gives a cable along +x from its origin to "span": a chain of "segments" bodies, each joined
// to the one before by a character joint; the first is held to the world at the origin by the
// joint that breaks the cable, the last is clamped to the world at the far end. Every segment
// breaks the cable when struck, and lists the joints that tie it to its neighbours (its own
// first), so that a portal can free it.

namespace sm {

class LevelData;

void RegisterCableTemplates(LevelData& data);

} // namespace sm
