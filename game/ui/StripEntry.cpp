/*
 * Reads, copies and writes one weapon of the menu's strip, and answers which camera modes offer it
 * and what its button says. Loading checks each key and insists on a weapon and an icon. The mode
 * names live in one table used for both reading and dumping, and a missing label is made from the
 * weapon's object name when it is asked for.
 */
#include "game/ui/StripEntry.h"

#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace sm {

namespace {
// Searched by name in ReadModes and by mode in ModesName; a new mode needs its row here to be
// readable and to be dumped under its own name.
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

std::string ReadLabel(const Json& j, LoadContext& ctx) {
    if (!j.is_string() || j.get<std::string>().empty())
        ctx.Expected("the words under the weapon's button, such as \"Earthquake\"", j);
    return j.get<std::string>();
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
    // Both works as a wildcard on either side: a sideOn entry is offered in SideOn and in Both,
    // but not in ThreeD.
    return mode == Modes::Both || _offeredIn == Modes::Both || _offeredIn == mode;
}

std::string StripEntry::Label() const {
    if (!_label.empty())
        return _label;
    return _weapon ? Words(_weapon->GetGameObject().Name()) : std::string();
}

std::string StripEntry::Words(std::string_view name) {
    // Positions past the end count as neither case, so the look-ahead at the last letter is
    // harmless. The cast is needed because the character functions are undefined for negative
    // values.
    auto upper = [&](size_t i) {
        return i < name.size() && std::isupper(static_cast<unsigned char>(name[i]));
    };
    auto lower = [&](size_t i) {
        return i < name.size() && std::islower(static_cast<unsigned char>(name[i]));
    };
    // A capital starts a word after a small letter, or as the last of a run of capitals
    // followed by a small letter ("UFOShip" is "UFO" and "Ship").
    std::vector<std::string> words(1);
    for (size_t i = 0; i < name.size(); ++i) {
        // In "UFOShip" the S follows a capital and precedes a small letter, so it starts a word;
        // the F and the O do not. Digits are neither case, so "C4" stays whole.
        if (i > 0 && upper(i) && (lower(i - 1) || (upper(i - 1) && lower(i + 1))))
            words.emplace_back();
        words.back() += name[i];
    }
    std::string text;
    for (std::string& word : words) {
        // A word without small letters keeps its capitals; others lose theirs unless they come
        // first, so "UFOShip" reads "UFO ship".
        const bool acronym = std::none_of(word.begin(), word.end(), [](char c) {
            return std::islower(static_cast<unsigned char>(c));
        });
        // Also protects `word[0]`: an empty name yields a single empty word, and that one is never
        // indexed.
        if (!text.empty()) {
            if (!acronym)
                word[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
            text += ' ';
        }
        text += word;
    }
    return text;
}

void FieldCodec<StripEntry>::Load(const Json& j, StripEntry& out, LoadContext& ctx) {
    if (!j.is_object())
        ctx.Expected("a weapon of the strip ({\"_weapon\": \"@Bomb\", \"_icon\": \"BombIcon\"})",
                     j);
    // Filled on the side and moved into `out` at the end, after the checks for the two required
    // fields. Keys left out therefore get the defaults, not what `out` held before.
    StripEntry entry;
    for (const auto& [key, value] : j.items()) {
        LoadContext::Scope s(ctx, key);
        if (key == "_weapon")
            FieldCodec<Ref<WeaponBase>>::Load(value, entry._weapon, ctx);
        else if (key == "_icon")
            FieldCodec<std::shared_ptr<Sprite>>::Load(value, entry._icon, ctx);
        else if (key == "_offeredIn")
            entry._offeredIn = ReadModes(value, ctx);
        else if (key == "_label")
            entry._label = ReadLabel(value, ctx);
        else
            ctx.Fail("a field of a strip weapon, but it has none called \"" + key +
                     "\" (fields: _weapon, _icon, _offeredIn, _label)");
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
    // Only the weapon refers to a scene object that the clone map may concern; the icon stays
    // shared with the source.
    CopyField(src._weapon, dst._weapon, map);
}

Json FieldCodec<StripEntry>::Dump(const StripEntry& v) {
    return {{"_weapon", FieldCodec<Ref<WeaponBase>>::Dump(v._weapon)},
            {"_icon", FieldCodec<std::shared_ptr<Sprite>>::Dump(v._icon)},
            {"_offeredIn", ModesName(v._offeredIn)},
            {"_label", v._label}};
}

} // namespace sm
