#include "game/ui/StripEntry.h"

#include <string>
#include <utility>

namespace sm {

namespace {
constexpr std::pair<const char*, StripEntry::Modes> kModeNames[] = {
    {"both", StripEntry::Modes::Both},
    {"sideOn", StripEntry::Modes::SideOn},
    {"3D", StripEntry::Modes::ThreeD},
};

StripEntry::Modes ReadModes(const Json& j, LoadContext& ctx) {
    for (const auto& [name, mode] : kModeNames)
        if (j.is_string() && j.get<std::string>() == name)
            return mode;
    ctx.Expected("the camera modes the weapon is offered in: both, sideOn or 3D", j);
}

const char* ModesName(StripEntry::Modes modes) {
    for (const auto& [name, mode] : kModeNames)
        if (mode == modes)
            return name;
    return kModeNames[0].first;
}
} // namespace

StripEntry::Modes StripEntry::ModeOf(const Camera* camera) {
    if (!camera)
        return Modes::Both;
    return camera->orthographic ? Modes::SideOn : Modes::ThreeD;
}

bool StripEntry::OfferedIn(Modes mode) const {
    return mode == Modes::Both || _offeredIn == Modes::Both || _offeredIn == mode;
}

void FieldCodec<StripEntry>::Load(const Json& j, StripEntry& out, LoadContext& ctx) {
    if (!j.is_object())
        ctx.Expected("a weapon of the strip ({\"_weapon\": \"@Bomb\", \"_icon\": \"BombIcon\"})",
                     j);
    StripEntry entry;
    for (const auto& [key, value] : j.items()) {
        LoadContext::Scope s(ctx, key);
        if (key == "_weapon")
            FieldCodec<Ref<WeaponBase>>::Load(value, entry._weapon, ctx);
        else if (key == "_icon")
            FieldCodec<std::shared_ptr<Sprite>>::Load(value, entry._icon, ctx);
        else if (key == "_offeredIn")
            entry._offeredIn = ReadModes(value, ctx);
        else
            ctx.Fail("a field of a strip weapon, but it has none called \"" + key +
                     "\" (fields: _weapon, _icon, _offeredIn)");
    }
    if (!entry._weapon) {
        LoadContext::Scope s(ctx, "_weapon");
        ctx.Fail("the weapon's template, such as \"@Bomb\" (it is missing)");
    }
    if (!entry._icon) {
        LoadContext::Scope s(ctx, "_icon");
        ctx.Fail("the weapon's icon sprite (it is missing)");
    }
    out = std::move(entry);
}

void FieldCodec<StripEntry>::Copy(const StripEntry& src, StripEntry& dst, const CloneMap& map) {
    dst = src;
    CopyField(src._weapon, dst._weapon, map);
}

Json FieldCodec<StripEntry>::Dump(const StripEntry& v) {
    return {{"_weapon", FieldCodec<Ref<WeaponBase>>::Dump(v._weapon)},
            {"_icon", FieldCodec<std::shared_ptr<Sprite>>::Dump(v._icon)},
            {"_offeredIn", ModesName(v._offeredIn)}};
}

} // namespace sm
