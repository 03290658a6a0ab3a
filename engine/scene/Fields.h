#pragma once
// Level-data fields and named methods of component classes.
//
// Every component class describes, once, the fields that level data sets and the methods
// that may be called by name (scheduled calls, animation events, button handlers):
//
//     static void Describe(Fields<PoolManager>& f) {
//         f.Field("_initialPoolSize", &PoolManager::_initialPoolSize);
//         f.Method("Recycle", &PoolManager::Recycle);
//     }
//
// That one list drives JSON loading, cloning (with references remapped into the clone) and
// the debug dump. A class meant to be derived from writes a template Describe so that its
// derived classes can call it with their own Fields<Derived>.

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace sm {

class Component;
class GameObject;
using Json = nlohmann::json;

/// A set of the 32 layers.
struct LayerMask {
    uint32_t value = 0;

    static constexpr LayerMask Everything() { return {0xffffffffu}; }
    static constexpr LayerMask Of(int layer) { return {1u << layer}; }
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

/// Level data that does not fit what its reader expects: which file, where in it, and what
/// was expected there.
class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, std::string path, std::string expected);
    const std::string& File() const { return file_; }
    const std::string& Path() const { return path_; }
    const std::string& Expected() const { return expected_; }

private:
    std::string file_, path_, expected_;
};

/// Maps the objects and components of a cloned subtree to their clones.
class CloneMap {
public:
    void Add(const Object* from, Object* to) { map_[from] = to; }
    /// The clone of `o` when it lies inside the cloned subtree, `o` itself otherwise.
    Object* Map(Object* o) const {
        auto it = map_.find(o);
        return it == map_.end() ? o : it->second;
    }
    template <class T> Ref<T> Map(const Ref<T>& r) const {
        T* t = r.Get();
        return t ? Ref<T>(static_cast<T*>(Map(static_cast<Object*>(t)))) : Ref<T>();
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

/// What a reference field accepts: a game object, or a component of some class.
struct RefTarget {
    bool gameObject = false;
    bool (*matches)(const Object*) = nullptr; // for components
    const char* label = "";                   // for messages
};

/// What the level-data loader offers a field while the field reads its value. Paths into the
/// document are tracked here so that every error names where it happened.
class LoadContext {
public:
    virtual ~LoadContext() = default;

    /// The object or component a reference value names (nullptr for JSON null).
    virtual Object* ResolveRef(const Json& value, const RefTarget& target) = 0;
    /// A resource of `kind` ("mesh", "material", ...) by name or by generator call.
    virtual std::shared_ptr<void> ResolveResource(std::string_view kind, const Json& value) = 0;
    /// A layer by name or number.
    virtual int ResolveLayer(const Json& value) = 0;
    /// The level data of a template that a file read so far defines (a template generator's
    /// output once it has run); fails where there is none.
    virtual const Json& TemplateDefinition(const std::string& name);
    /// What `make` makes from `key` alone, kept from one load to the next (a restart loads the
    /// scene again): made anew unless this load or the last finished one made it. Never to be
    /// changed once made; a generator hands out a copy where what it returns may be changed.
    template <class T, class Make>
    std::shared_ptr<const T> Kept(const std::string& key, Make make) {
        return std::static_pointer_cast<const T>(
            KeptValue(std::string(typeid(T).name()) + "\n" + key, [&] {
                return std::shared_ptr<const void>(std::make_shared<const T>(make()));
            }));
    }

    [[noreturn]] void Fail(const std::string& expected) const;
    /// Fails with "expected <what>, got <a short form of value>".
    [[noreturn]] void Expected(const std::string& what, const Json& value) const;
    /// Fails at `field` (a segment below the current place) with `expected` unless `ok`.
    void Require(bool ok, const std::string& field, const std::string& expected);

    const std::string& File() const { return file_; }
    std::string Path() const;

    /// Appends a segment to the JSON path for its lifetime.
    class Scope {
    public:
        Scope(LoadContext& ctx, std::string segment) : ctx_(ctx) {
            ctx_.path_.push_back(std::move(segment));
        }
        Scope(LoadContext& ctx, size_t index) : Scope(ctx, std::to_string(index)) {}
        ~Scope() { ctx_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& ctx_;
    };

protected:
    /// Kept's store; a context that keeps nothing makes every value.
    virtual std::shared_ptr<const void>
    KeptValue(const std::string& /*key*/,
              const std::function<std::shared_ptr<const void>()>& make) {
        return make();
    }

    std::string file_;
    std::vector<std::string> path_;
};

/// At most 40 characters of `value` written as JSON, for messages: a value of any size or
/// depth is quoted in the same short time.
std::string ShortForm(const Json& value);

/// A path that names `o` in its scene or template (for dumps and messages).
std::string DescribeRef(const Object* o);

/// Per resource type: `static constexpr const char* kKind = "mesh";`
template <class R> struct ResourceTraits;

// ---- codecs: how one value type is read, copied and dumped ----------------------------------

template <class V, class Enable = void>
struct FieldCodec; // undefined: a field of a type with no codec does not compile

template <> struct FieldCodec<bool> {
    static void Load(const Json& j, bool& out, LoadContext& ctx);
    static Json Dump(bool v) { return v; }
};
template <> struct FieldCodec<int> {
    static void Load(const Json& j, int& out, LoadContext& ctx);
    static Json Dump(int v) { return v; }
};
template <> struct FieldCodec<float> {
    static void Load(const Json& j, float& out, LoadContext& ctx);
    static Json Dump(float v) { return v; }
};
template <> struct FieldCodec<std::string> {
    static void Load(const Json& j, std::string& out, LoadContext& ctx);
    static Json Dump(const std::string& v) { return v; }
};
template <> struct FieldCodec<Vec2> {
    static void Load(const Json& j, Vec2& out, LoadContext& ctx);
    static Json Dump(const Vec2& v) { return {v.x, v.y}; }
};
template <> struct FieldCodec<Vec3> {
    static void Load(const Json& j, Vec3& out, LoadContext& ctx);
    static Json Dump(const Vec3& v) { return {v.x, v.y, v.z}; }
};
template <> struct FieldCodec<Vec4> {
    static void Load(const Json& j, Vec4& out, LoadContext& ctx);
    static Json Dump(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
};
/// Rotations are written as Euler angles in degrees.
template <> struct FieldCodec<Quat> {
    static void Load(const Json& j, Quat& out, LoadContext& ctx);
    static Json Dump(const Quat& q);
};
/// [r, g, b], [r, g, b, a] or "#rrggbb" / "#rrggbbaa".
template <> struct FieldCodec<Color> {
    static void Load(const Json& j, Color& out, LoadContext& ctx);
    static Json Dump(const Color& c) { return {c.r, c.g, c.b, c.a}; }
};
/// A list of layer names or numbers, a bit set as an integer, or "Everything" / "Nothing".
template <> struct FieldCodec<LayerMask> {
    static void Load(const Json& j, LayerMask& out, LoadContext& ctx);
    static Json Dump(const LayerMask& m) { return m.value; }
};

template <class T> bool MatchesType(const Object* o) {
    return dynamic_cast<const T*>(o) != nullptr;
}

template <class T> const char* RefLabel() {
    if constexpr (requires { T::kTypeName; })
        return T::kTypeName;
    else
        return "object";
}

/// A reference to an object ("Path/To/Object", "@Template/Child") or to a component of class T
/// on the object the path names; null for none.
template <class T> struct FieldCodec<Ref<T>> {
    static void Load(const Json& j, Ref<T>& out, LoadContext& ctx) {
        RefTarget target{std::is_same_v<T, GameObject>, &MatchesType<T>, RefLabel<T>()};
        out = Ref<T>(static_cast<T*>(ctx.ResolveRef(j, target)));
    }
    static void Copy(const Ref<T>& src, Ref<T>& dst, const CloneMap& map) { dst = map.Map(src); }
    static Json Dump(const Ref<T>& r) { return r ? Json(DescribeRef(r.Get())) : Json(nullptr); }
};

template <class V> struct FieldCodec<std::vector<V>> {
    static void Load(const Json& j, std::vector<V>& out, LoadContext& ctx) {
        if (!j.is_array())
            ctx.Expected("an array", j);
        std::vector<V> values(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(ctx, i);
            FieldCodec<V>::Load(j[i], values[i], ctx);
        }
        out = std::move(values);
    }
    static void Copy(const std::vector<V>& src, std::vector<V>& dst, const CloneMap& map);
    static Json Dump(const std::vector<V>& v) {
        Json a = Json::array();
        for (const V& e : v)
            a.push_back(FieldCodec<V>::Dump(e));
        return a;
    }
};

/// Shared resources (meshes, materials, clips, sprites) by name or generator call.
template <class R> struct FieldCodec<std::shared_ptr<R>> {
    static void Load(const Json& j, std::shared_ptr<R>& out, LoadContext& ctx) {
        out = j.is_null()
                  ? nullptr
                  : std::static_pointer_cast<R>(ctx.ResolveResource(ResourceTraits<R>::kKind, j));
    }
    static Json Dump(const std::shared_ptr<R>& r) {
        return r ? Json(ResourceTraits<R>::Name(*r)) : Json(nullptr);
    }
};

// Values copy as they are, unless their codec says otherwise (references remap).
template <class V>
concept HasCustomCopy = requires(const V& s, V& d, const CloneMap& m) {
    FieldCodec<V>::Copy(s, d, m);
};

template <class V> void CopyField(const V& src, V& dst, const CloneMap& map) {
    if constexpr (HasCustomCopy<V>)
        FieldCodec<V>::Copy(src, dst, map);
    else
        dst = src;
}

template <class V>
void FieldCodec<std::vector<V>>::Copy(const std::vector<V>& src, std::vector<V>& dst,
                                      const CloneMap& map) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i)
        CopyField(src[i], dst[i], map);
}

// ---- named methods ------------------------------------------------------------------------

/// The argument of a call by name: none, or what level data or an animation event gives.
using MethodArg = std::variant<std::monostate, int, float, bool, std::string, Ref<Object>>;

/// The argument converted to what the method takes; a missing or mismatched one reads as the
/// type's default (0, false, "", null).
template <class A> auto ArgAs(const MethodArg& arg) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int> || std::is_same_v<D, float> || std::is_same_v<D, bool>) {
        if (auto* i = std::get_if<int>(&arg))
            return static_cast<D>(*i);
        if (auto* f = std::get_if<float>(&arg))
            return static_cast<D>(*f);
        if (auto* b = std::get_if<bool>(&arg))
            return static_cast<D>(*b);
        return D{};
    } else if constexpr (std::is_same_v<D, std::string>) {
        auto* s = std::get_if<std::string>(&arg);
        return s ? *s : std::string();
    } else if constexpr (std::is_pointer_v<D>) {
        auto* r = std::get_if<Ref<Object>>(&arg);
        return r ? dynamic_cast<D>(r->Get()) : D{};
    } else {
        static_assert(sizeof(D) == 0, "unsupported argument type for a method called by name");
    }
}

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, LoadContext&)> load;
    std::function<void(const Component&, Component&, const CloneMap&)> copy;
    std::function<Json(const Component&)> dump;
};

/// What a method called by name takes, so that level data can be checked against it.
enum class MethodTakes { Nothing, Int, Float, Bool, String, Object };

template <class... A> constexpr MethodTakes MethodTakesOf() {
    if constexpr (sizeof...(A) == 0) {
        return MethodTakes::Nothing;
    } else {
        using D = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
        if constexpr (std::is_same_v<D, int>)
            return MethodTakes::Int;
        else if constexpr (std::is_same_v<D, float>)
            return MethodTakes::Float;
        else if constexpr (std::is_same_v<D, bool>)
            return MethodTakes::Bool;
        else if constexpr (std::is_same_v<D, std::string>)
            return MethodTakes::String;
        else
            return MethodTakes::Object;
    }
}

struct MethodInfo {
    std::string name;
    std::function<void(Component&, const MethodArg&)> call;
    MethodTakes takes = MethodTakes::Nothing;
};

template <class T> class Fields {
public:
    /// A field of any type with a codec. `member` may belong to a base class of T.
    template <class V, class C>
    requires std::is_base_of_v<C, T>
    void Field(const char* name, V C::*member) {
        V T::*m = member;
        fields_.push_back(FieldInfo{
            name,
            [m](Component& c, const Json& j, LoadContext& ctx) {
                FieldCodec<V>::Load(j, static_cast<T&>(c).*m, ctx);
            },
            [m](const Component& s, Component& d, const CloneMap& map) {
                CopyField(static_cast<const T&>(s).*m, static_cast<T&>(d).*m, map);
            },
            [m](const Component& c) { return FieldCodec<V>::Dump(static_cast<const T&>(c).*m); },
        });
    }

    /// An enumeration field, written in level data by name (or by its number).
    template <class E, class C>
    requires std::is_enum_v<E> && std::is_base_of_v<C, T>
    void Enum(const char* name, E C::*member,
              std::initializer_list<std::pair<const char*, E>> names) {
        E T::*m = member;
        std::vector<std::pair<std::string, E>> table(names.begin(), names.end());
        fields_.push_back(FieldInfo{
            name,
            [m, table](Component& c, const Json& j, LoadContext& ctx) {
                static_cast<T&>(c).*m = ReadEnum(j, table, ctx);
            },
            [m](const Component& s, Component& d, const CloneMap&) {
                static_cast<T&>(d).*m = static_cast<const T&>(s).*m;
            },
            [m, table](const Component& c) {
                E v = static_cast<const T&>(c).*m;
                for (auto& [n, e] : table)
                    if (e == v)
                        return Json(n);
                return Json(static_cast<long long>(v));
            },
        });
    }

    /// A method callable by name. Takes nothing, or one int, float, bool, string or object.
    template <class C, class... A>
    requires std::is_base_of_v<C, T> &&
        (sizeof...(A) <= 1) void Method(const char* name, void (C::*fn)(A...)) {
        methods_.push_back(MethodInfo{name,
                                      [fn](Component& c, const MethodArg& arg) {
                                          (static_cast<T&>(c).*fn)(ArgAs<A>(arg)...);
                                      },
                                      MethodTakesOf<A...>()});
    }

    std::vector<FieldInfo>& FieldList() { return fields_; }
    std::vector<MethodInfo>& MethodList() { return methods_; }

private:
    template <class E>
    static E ReadEnum(const Json& j, const std::vector<std::pair<std::string, E>>& table,
                      LoadContext& ctx) {
        if (j.is_string()) {
            for (auto& [n, e] : table)
                if (n == j.get<std::string>())
                    return e;
        } else if (j.is_number_integer() &&
                   (!j.is_number_unsigned() || j.get<uint64_t>() <= INT64_MAX)) {
            // (from 2^63 on, an unsigned number read as signed would wrap to a negative one)
            for (auto& [n, e] : table)
                if (static_cast<long long>(e) == j.get<long long>())
                    return e;
        }
        std::string names;
        for (auto& [n, e] : table)
            names += (names.empty() ? "" : ", ") + n;
        ctx.Expected("one of " + names, j);
    }

    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
};

} // namespace sm
