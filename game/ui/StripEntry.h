#pragma once
// One weapon of the menu's strip as level data lists it: the weapon's template, its icon and
// the camera modes it is offered in (some weapons act only side-on, and a button that does
// nothing when pressed is a fault to a player).

#include "engine/render/Camera.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Sprite.h"
#include "game/input/WeaponBase.h"

#include <memory>
#include <string>
#include <string_view>

namespace sm {

/// One weapon of the strip:
///   {"_weapon": "@Bomb", "_icon": "BombIcon", "_offeredIn": "both" | "sideOn" | "3D",
///    "_label": "Bomb"}
/// "_offeredIn" may be left out for both modes; "_label", the name under the button, for the
/// weapon's name in words ("ClusterBomb" reads "Cluster bomb").
struct StripEntry {
    enum class Modes { Both, SideOn, ThreeD };

    Ref<WeaponBase> _weapon;
    std::shared_ptr<Sprite> _icon;
    Modes _offeredIn = Modes::Both;
    std::string _label;

    /// The mode a camera plays in: side-on when orthographic, else 3D; with none, both.
    static Modes ModeOf(const Camera* camera);
    /// Whether the entry has a button in `mode` (every entry has one in both).
    bool OfferedIn(Modes mode) const;
    /// The label under the button: `_label`, else the weapon's name in words.
    std::string Label() const;
    /// "ClusterBomb" → "Cluster bomb"; runs of capitals ("UFO", "C4") stay as they are.
    static std::string Words(std::string_view name);
};

template <> struct FieldCodec<StripEntry> {
    static void Load(const Json& j, StripEntry& out, LoadContext& ctx);
    static void Copy(const StripEntry& src, StripEntry& dst, const CloneMap& map);
    static Json Dump(const StripEntry& v);
};

} // namespace sm
