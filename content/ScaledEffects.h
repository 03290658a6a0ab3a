#pragma once
// Effects made from another effect template at a larger or smaller size, so that a big blast
// and a small one are one set of particle settings. The call
//
//   "NukeBlastFx": {"generator": "scaledEffect", "from": "BlastFx",
//                   "size": 3.2, "lifetime": 1.6, "count": 2,
//                   "parts": {"Sparks": {"size": 1.8, "count": 2.5}},
//                   "components": [{"type": "GfxEffect", "_timeBeforeRecycle": 9}],
//                   "children": [<more parts>]}
//
// copies the template "from" (defined in a file read earlier) and, in each of its children's
// particle systems, multiplies start sizes, start speeds, shape radii and the child's position
// by "size", start lifetimes by "lifetime" and bursts and emission rates by "count" (default 1
// each), and the red, green and blue of its start colours and colours over life by "tint" (a
// colour, default white); "parts" gives a child by name factors of its own. "components", when given, replace
// the root's components, and "children" are added after the copied ones.

namespace sm {

class LevelData;

void RegisterScaledEffects(LevelData& data);

} // namespace sm
