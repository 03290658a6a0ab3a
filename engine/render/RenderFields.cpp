/*
 * Converts the drawing layer's value types between level JSON and memory. Enumerations are name
 * tables that ReadEnum searches on load and the enum codec searches on dump, structs are member
 * tables that LoadStruct and DumpStruct walk, and ranges and key lists have hand-written codecs
 * for their shorter forms. Bad input is reported through the LoadContext, whose Expected has to
 * leave the function: the code after a check relies on the shape just tested.
 */
#include "engine/render/RenderFields.h"

namespace sm {

// The strings are the spelling used in level data, matched exactly and with case, so renaming one
// stops data with the old name from loading. A value missing from the table cannot be read by name
// and is dumped as its number.
const std::vector<std::pair<const char*, BlendMode>>& EnumNames<BlendMode>::List() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<std::pair<const char*, BlendMode>> names{
        {"Opaque", BlendMode::Opaque},
        {"Alpha", BlendMode::Alpha},
        {"Additive", BlendMode::Additive}};
    return names;
}

const std::vector<std::pair<const char*, CullMode>>& EnumNames<CullMode>::List() {
    static const std::vector<std::pair<const char*, CullMode>> names{{"Back", CullMode::Back},
                                                                     {"Off", CullMode::Off}};
    return names;
}

const std::vector<std::pair<const char*, SimulationSpace>>& EnumNames<SimulationSpace>::List() {
    static const std::vector<std::pair<const char*, SimulationSpace>> names{
        {"World", SimulationSpace::World}, {"Local", SimulationSpace::Local}};
    return names;
}

const std::vector<std::pair<const char*, EmitterShapeType>>& EnumNames<EmitterShapeType>::List() {
    static const std::vector<std::pair<const char*, EmitterShapeType>> names{
        {"Sphere", EmitterShapeType::Sphere},
        {"Cone", EmitterShapeType::Cone},
        {"Box", EmitterShapeType::Box}};
    return names;
}

const std::vector<std::pair<const char*, PostProfile>>& EnumNames<PostProfile>::List() {
    static const std::vector<std::pair<const char*, PostProfile>> names{
        {"None", PostProfile::None}, {"Light", PostProfile::Light}, {"Rich", PostProfile::Rich}};
    return names;
}

const std::vector<std::pair<const char*, TextureFilter>>& EnumNames<TextureFilter>::List() {
    static const std::vector<std::pair<const char*, TextureFilter>> names{
        {"Linear", TextureFilter::Linear}, {"Nearest", TextureFilter::Nearest}};
    return names;
}

const std::vector<std::pair<const char*, TextureWrap>>& EnumNames<TextureWrap>::List() {
    static const std::vector<std::pair<const char*, TextureWrap>> names{
        {"Clamp", TextureWrap::Clamp}, {"Repeat", TextureWrap::Repeat}};
    return names;
}

const std::vector<StructMember<Burst>>& FieldCodec<Burst>::Members() {
    // LoadStruct works on a copy of the old value, so {"count": 30} changes the count alone, and a
    // key that fails leaves the whole burst as it was.
    static const std::vector<StructMember<Burst>> members{
        Member("time", &Burst::time), Member("count", &Burst::count),
        Member("cycles", &Burst::cycles), Member("interval", &Burst::interval)};
    return members;
}

const std::vector<StructMember<EmitterShape>>& FieldCodec<EmitterShape>::Members() {
    // Member picks the codec from the field's type, so "type" is read through the EmitterShapeType
    // names. A new entry here also belongs in kWhat, the text shown when the value is not an
    // object.
    static const std::vector<StructMember<EmitterShape>> members{
        Member("type", &EmitterShape::type), Member("radius", &EmitterShape::radius),
        Member("angle", &EmitterShape::angle), Member("boxSize", &EmitterShape::boxSize),
        Member("fromShell", &EmitterShape::fromShell)};
    return members;
}

const std::vector<StructMember<ParticleCollision>>& FieldCodec<ParticleCollision>::Members() {
    static const std::vector<StructMember<ParticleCollision>> members{
        Member("enabled", &ParticleCollision::enabled),
        Member("bounce", &ParticleCollision::bounce),
        Member("dampen", &ParticleCollision::dampen),
        Member("lifetimeLoss", &ParticleCollision::lifetimeLoss),
        Member("sendEvents", &ParticleCollision::sendEvents),
        {"collidesWith",
         [](const Json& j, ParticleCollision& c, LoadContext& ctx) {
             // The field takes the bare mask value, so the key is read through a LayerMask to get
             // that type's forms. The local mask starts fresh: the key replaces the old layers and
             // does not add to them.
             LayerMask mask;
             FieldCodec<LayerMask>::Load(j, mask, ctx);
             c.collidesWith = mask.value;
         },
         [](const ParticleCollision& c) { return Json(c.collidesWith); }}};
    return members;
}

void FieldCodec<FloatRange>::Load(const Json& j, FloatRange& out, LoadContext& ctx) {
    // A lone number is a range of no width: 3 gives min 3 and max 3.
    if (j.is_number()) {
        FieldCodec<float>::Load(j, out.min, ctx);
        out.max = out.min;
        return;
    }
    if (!j.is_array() || j.size() != 2)
        ctx.Expected("a number or a range [min, max]", j);
    // Both ends go into a local first, so a range that fails the order check leaves `out`
    // untouched. Equal ends pass: [2, 2] is accepted, [5, 2] is not.
    FloatRange r;
    FieldCodec<float>::Load(j[0], r.min, ctx);
    FieldCodec<float>::Load(j[1], r.max, ctx);
    if (r.max < r.min)
        ctx.Expected("a range [min, max] with min <= max", j);
    out = r;
}

Json FieldCodec<FloatRange>::Dump(const FloatRange& r) {
    // Equal ends go back to the short form: [2, 2] is written as 2, which loads as the same range.
    return r.min == r.max ? Json(r.min) : Json{r.min, r.max};
}

void FieldCodec<ColorRange>::Load(const Json& j, ColorRange& out, LoadContext& ctx) {
    // A single colour can itself be an array, so the first element decides: ["#ff0000", "#0000ff"]
    // and [[1, 0, 0], [0, 0, 1]] are pairs, while [1, 0, 0] starts with a number and is one
    // colour.
    bool pair = j.is_array() && j.size() == 2 && (j[0].is_array() || j[0].is_string());
    if (!pair) {
        Color c;
        FieldCodec<Color>::Load(j, c, ctx);
        out = ColorRange(c);
        return;
    }
    ColorRange r;
    {
        // The inner block closes this scope before the one for element 1 opens; otherwise the path
        // in an error about the second colour would run through the first.
        LoadContext::Scope s(ctx, size_t(0));
        FieldCodec<Color>::Load(j[0], r.a, ctx);
    }
    LoadContext::Scope s(ctx, size_t(1));
    FieldCodec<Color>::Load(j[1], r.b, ctx);
    out = r;
}

Json FieldCodec<ColorRange>::Dump(const ColorRange& r) {
    Json a = FieldCodec<Color>::Dump(r.a);
    return r.a == r.b ? a : Json{a, FieldCodec<Color>::Dump(r.b)};
}

namespace {

// [[time, value], ...] with times rising inside 0..1.
template <class V>
std::vector<std::pair<float, V>> LoadKeys(const Json& j, LoadContext& ctx, const char* what) {
    if (!j.is_array())
        ctx.Expected(what, j);
    // An empty array gives no keys and is not an error.
    std::vector<std::pair<float, V>> keys;
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, i);
        if (!j[i].is_array() || j[i].size() != 2)
            ctx.Expected("a key [time, value]", j[i]);
        std::pair<float, V> key;
        FieldCodec<float>::Load(j[i][0], key.first, ctx);
        // Only a step back in time is refused, so neighbours may share a time: 0, 0.5, 0.5 passes,
        // while 0, 0.5, 0.4 fails at the third key.
        if (key.first < 0 || key.first > 1 || (!keys.empty() && key.first < keys.back().first))
            ctx.Expected("a time from 0 to 1, not before the key before it", j[i][0]);
        FieldCodec<V>::Load(j[i][1], key.second, ctx);
        keys.push_back(key);
    }
    return keys;
}

template <class V> Json DumpKeys(const std::vector<std::pair<float, V>>& keys) {
    // Starting from an array makes an empty key list come out as [] and not as null, which
    // LoadKeys would refuse.
    Json j = Json::array();
    for (const auto& [t, v] : keys)
        j.push_back({t, FieldCodec<V>::Dump(v)});
    return j;
}

} // namespace

void FieldCodec<Curve>::Load(const Json& j, Curve& out, LoadContext& ctx) {
    // The keys are replaced only once the whole list has been read, so a bad key leaves the old
    // curve in place.
    out.keys = LoadKeys<float>(j, ctx, "a curve [[time, value], ...]");
}

Json FieldCodec<Curve>::Dump(const Curve& c) {
    return DumpKeys(c.keys);
}

void FieldCodec<Gradient>::Load(const Json& j, Gradient& out, LoadContext& ctx) {
    out.keys = LoadKeys<Color>(j, ctx, "a gradient [[time, colour], ...]");
}

Json FieldCodec<Gradient>::Dump(const Gradient& g) {
    return DumpKeys(g.keys);
}

} // namespace sm
