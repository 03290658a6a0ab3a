/*
 * Reads level-data values into typed fields and reports what does not fit. Each codec checks the
 * JSON value's kind and range, then either writes the result or fails through LoadContext, which
 * throws a LoadError holding the file, the path and a short quote of the value. The path comes
 * from the Scope objects alive at that moment, so a reader must open a Scope before it goes into
 * an element.
 */
#include "engine/scene/Fields.h"

#include "engine/scene/GameObject.h"

#include <cmath>
#include <limits>

namespace sm {

// The base class is built before the members, so the message copies the strings before they are
// moved from.
LoadError::LoadError(std::string file, std::string path, std::string expected)
    : std::runtime_error(file + (path.empty() ? "" : ": " + path) + ": " + expected),
      file_(std::move(file)), path_(std::move(path)), expected_(std::move(expected)) {}

std::string LoadContext::Path() const {
    std::string p;
    // Segments "objects" and "3" give "/objects/3"; with no segments the path is empty and the
    // error message leaves it out.
    for (const std::string& s : path_) {
        p += '/';
        p += s;
    }
    return p;
}

void LoadContext::Fail(const std::string& expected) const {
    throw LoadError(file_, Path(), expected);
}

const Json& LoadContext::TemplateDefinition(const std::string& name) {
    Fail("no templates here (\"" + name + "\")");
}

void LoadContext::Require(bool ok, const std::string& field, const std::string& expected) {
    if (ok)
        return;
    // The scope adds the field to the path that Fail copies, and unwinding takes it off again.
    Scope at(*this, field);
    Fail(expected);
}

namespace {
/// Writes `v` compactly into `out` until it holds more than `most` characters: a value of any
/// size or depth costs no more than that.
void WriteShort(const Json& v, std::string& out, size_t most) {
    if (out.size() > most)
        return;
    if (v.is_object() || v.is_array()) {
        out += v.is_object() ? '{' : '[';
        bool first = true;
        // The same `out` is passed down the recursion, so the limit covers the whole text and not
        // each nested value.
        for (auto it = v.begin(); it != v.end() && out.size() <= most; ++it) {
            out += first ? "" : ",";
            first = false;
            // Cutting by bytes can split a UTF-8 character; the replace handler keeps dump from
            // throwing on the broken piece.
            if (v.is_object())
                out += Json(it.key().substr(0, most))
                           .dump(-1, ' ', false, Json::error_handler_t::replace) +
                       ":";
            WriteShort(*it, out, most);
        }
        out += v.is_object() ? '}' : ']';
    } else if (v.is_string()) {
        // One character more than the limit is kept, so a long string still goes over it and
        // ShortForm knows to shorten it.
        out += Json(v.get_ref<const std::string&>().substr(0, most + 1))
                   .dump(-1, ' ', false, Json::error_handler_t::replace);
    } else {
        out += v.dump();
    }
}
} // namespace

std::string ShortForm(const Json& value) {
    constexpr size_t kMost = 40;
    std::string got;
    WriteShort(value, got, kMost);
    // A text of 41 characters or more becomes its first 37 plus three dots, 40 in all.
    if (got.size() > kMost)
        got = got.substr(0, kMost - 3) + "...";
    return got;
}

void LoadContext::Expected(const std::string& what, const Json& value) const {
    Fail("expected " + what + ", got " + ShortForm(value));
}

// Builds the path from the object up to its root. A component of type Turret on Gun, under the
// template Tank, gives "@Tank/Gun:Turret". Null, or anything that is neither an object nor a
// component, gives "?".
std::string DescribeRef(const Object* o) {
    const GameObject* go = dynamic_cast<const GameObject*>(o);
    std::string suffix;
    if (auto* c = dynamic_cast<const Component*>(o)) {
        go = &c->GetGameObject();
        suffix = ":" + c->Type().name;
    }
    if (!go)
        return "?";
    std::string path = go->Name();
    for (const GameObject* p = go->Parent(); p; p = p->Parent())
        path = p->Name() + "/" + path;
    return (go->IsTemplate() ? "@" : "") + path + suffix;
}

void FieldCodec<bool>::Load(const Json& j, bool& out, LoadContext& ctx) {
    if (!j.is_boolean())
        ctx.Expected("true or false", j);
    out = j.get<bool>();
}

void FieldCodec<int>::Load(const Json& j, int& out, LoadContext& ctx) {
    // The parser keeps integers from 2^63 on as unsigned: read as signed they would wrap.
    if (j.is_number_unsigned()) {
        // Compared as unsigned, before narrowing, so a huge value cannot wrap into the range of
        // int.
        if (j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            out = static_cast<int>(j.get<uint64_t>());
            return;
        }
    } else if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(v);
            return;
        }
    }
    // Reached by integers out of range, such as 2147483648, and by any float, even 2.0.
    ctx.Expected("an integer", j);
}

namespace {
/// A number that a float holds (finite once narrowed).
bool FloatNumber(const Json& j) {
    // The test is made as a double, so 1e39 is refused here instead of overflowing a float.
    // Integers pass too.
    return j.is_number() && std::abs(j.get<double>()) <= std::numeric_limits<float>::max();
}
} // namespace

void FieldCodec<float>::Load(const Json& j, float& out, LoadContext& ctx) {
    if (!FloatNumber(j))
        ctx.Expected("a number", j);
    out = j.get<float>();
}

void FieldCodec<std::string>::Load(const Json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string())
        ctx.Expected("a string", j);
    out = j.get<std::string>();
}

namespace {
// Writes N floats from `out` onwards, so the callers rely on the vector's members lying side by
// side in x, y, z, w order. An error quotes the whole array, and the elements before the bad one
// have already been written by then.
template <int N> void LoadFloats(const Json& j, float* out, LoadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != N)
        ctx.Expected(what, j);
    for (int i = 0; i < N; ++i) {
        if (!FloatNumber(j[i]))
            ctx.Expected(what, j);
        out[i] = j[i].get<float>();
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

void FieldCodec<Vec2>::Load(const Json& j, Vec2& out, LoadContext& ctx) {
    LoadFloats<2>(j, &out.x, ctx, "[x, y]");
}
void FieldCodec<Vec3>::Load(const Json& j, Vec3& out, LoadContext& ctx) {
    LoadFloats<3>(j, &out.x, ctx, "[x, y, z]");
}
void FieldCodec<Vec4>::Load(const Json& j, Vec4& out, LoadContext& ctx) {
    LoadFloats<4>(j, &out.x, ctx, "[x, y, z, w]");
}

void FieldCodec<Quat>::Load(const Json& j, Quat& out, LoadContext& ctx) {
    Vec3 e;
    LoadFloats<3>(j, &e.x, ctx, "Euler angles [x, y, z] in degrees");
    out = math::Euler(e);
}

Json FieldCodec<Quat>::Dump(const Quat& q) {
    Vec3 e = math::ToEuler(q);
    return {e.x, e.y, e.z};
}

void FieldCodec<Color>::Load(const Json& j, Color& out, LoadContext& ctx) {
    const char* what = "a colour ([r, g, b], [r, g, b, a] or \"#rrggbb\")";
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Seven characters are "#rrggbb" and nine add alpha; without it the fourth channel stays
        // 1.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            // Each pair of digits is one channel: "#ff8000" gives 1, 128/255 (about 0.502) and 0.
            for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
                // A bad digit is -1 and makes a meaningless channel, but `ok` then stays false and
                // the channels are not used.
                ok = ok && hi >= 0 && lo >= 0;
                ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = Color(ch[0], ch[1], ch[2], ch[3]);
                return;
            }
        }
        ctx.Expected(what, j);
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        ctx.Expected(what, j);
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!FloatNumber(j[i]))
            ctx.Expected(what, j);
        // Array channels are kept as written, with no division by 255 and no clamping, so values
        // above 1 pass through.
        ch[i] = j[i].get<float>();
    }
    out = Color(ch[0], ch[1], ch[2], ch[3]);
}

void FieldCodec<LayerMask>::Load(const Json& j, LayerMask& out, LoadContext& ctx) {
    // A bare integer is the bit set itself: 5 means layers 0 and 2.
    if (j.is_number_integer()) {
        auto v = j.get<long long>();
        // An unsigned number from 2^63 on turns negative when read as signed, so the lower bound
        // refuses it as well.
        if (v < 0 || v > 0xffffffffLL)
            ctx.Expected("a layer mask (32 bits)", j);
        out.value = static_cast<uint32_t>(v);
        return;
    }
    if (j == "Everything") {
        out = LayerMask::Everything();
        return;
    }
    if (j == "Nothing") {
        out = {};
        return;
    }
    if (!j.is_array())
        ctx.Expected("a list of layers, \"Everything\" or \"Nothing\"", j);
    LayerMask m;
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, i);
        // Each entry names one layer, so layers 0 and 2 give 1 | 4 = 5. The shift needs
        // ResolveLayer to return 0 to 31.
        m.value |= 1u << ctx.ResolveLayer(j[i]);
    }
    // The mask is built aside, so a bad entry leaves `out` as it was.
    out = m;
}

} // namespace sm
