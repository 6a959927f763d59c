/*
 * Ties component members to level data: the registration macros fill a TypeInfo with named fields
 * and operations, and a field carries a parser built from the codec of its C++ type. Parsing
 * yields closures that hold the checked values, and running them later writes those values into a
 * live component, so the JSON is not needed again. List and record codecs call the codecs of their
 * elements and members, so nested data passes through the same two stages. Failure travels as an
 * empty closure, which callers test for before wrapping it. Reference stores add a third step:
 * they queue a lookup on the BuildContext.
 */
#pragma once
// How level data fills component fields: one codec per field type. Each codec checks a JSON value
// once, when the level data loads, and returns what stores the value into a field at build time.
#include <array>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/scene/BuildContext.hpp"
#include "engine/scene/Color.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/ObjectBlueprint.hpp"
#include "engine/scene/ParseContext.hpp"
#include "engine/scene/Reflection.hpp"
#include "engine/scene/SceneEvent.hpp"

namespace eng {

using json = nlohmann::json;

// An empty Store means the value was rejected and the reason already went to the ParseContext.
// Test it before calling it, since calling an empty std::function throws std::bad_function_call.
template <class T> using Store = std::function<void(T&, BuildContext&)>;

// Enumerations are written by name. GETAWAY_ENUM(E, "First", "Second", ...) gives the names of the
// values 0, 1, 2...
template <class E> struct EnumNames {
    // Codec's static_assert reads this flag, so an enumeration without GETAWAY_ENUM stops the
    // build with a clear message instead of an error about a missing names member.
    static constexpr bool defined = false;
};

// Plain records: GETAWAY_RECORD(R, field("a", &R::a), ...) after the struct, in its header.
template <class R> struct RecordInfo {
    // While this is false, enable_if removes the record codec, and a struct without GETAWAY_RECORD
    // falls through to the primary Codec and its static_assert.
    static constexpr bool defined = false;
};

template <class T, class = void> struct Codec {
    // The condition depends on T, so it fails only when a field really needs this codec. A plain
    // false could be rejected as soon as the template is read.
    static_assert(sizeof(T) == 0, "this field type cannot be read from level data");
};

std::string jsonTypeName(const json& j);

// Reports the mismatch and returns an empty Store, so that a codec can reject a value in a single
// return statement.
template <class T> Store<T> typeError(ParseContext& c, const char* wanted, const json& j) {
    c.error(std::string("expected ") + wanted + ", found " + jsonTypeName(j));
    return {};
}

// A whole number that fits an int; false after reporting why.
bool readInt(const json& j, ParseContext& c, int& out);
// A number that a float holds as a finite value; false after reporting why.
bool readFloat(const json& j, ParseContext& c, float& out);

template <> struct Codec<bool> {
    static Store<bool> parse(const json& j, ParseContext& c) {
        if (!j.is_boolean()) return typeError<bool>(c, "a bool", j);
        const bool v = j.get<bool>();
        return [v](bool& f, BuildContext&) { f = v; };
    }
};

template <> struct Codec<int> {
    static Store<int> parse(const json& j, ParseContext& c) {
        int v = 0;
        if (!readInt(j, c, v)) return {};
        return [v](int& f, BuildContext&) { f = v; };
    }
};

template <> struct Codec<float> {
    static Store<float> parse(const json& j, ParseContext& c) {
        float v = 0;
        if (!readFloat(j, c, v)) return {};
        return [v](float& f, BuildContext&) { f = v; };
    }
};

template <> struct Codec<std::string> {
    static Store<std::string> parse(const json& j, ParseContext& c) {
        if (!j.is_string()) return typeError<std::string>(c, "a text", j);
        std::string v = j.get<std::string>();
        return [v](std::string& f, BuildContext&) { f = v; };
    }
};

// Places and sizes stay inside the world's bounds: kWorldBound metres from the origin on each axis.
// Beyond them the navigation mesh's grid and the physics lose their precision.
inline constexpr float kWorldBound = 100000;

// n numbers in a list, each finite and within kWorldBound; false after reporting why.
bool readFloats(const json& j, ParseContext& c, float* out, std::size_t n, const char* wanted);

template <> struct Codec<glm::vec2> {
    static Store<glm::vec2> parse(const json& j, ParseContext& c) {
        // Default construction may leave the vector unset, so v is used only after readFloats has
        // succeeded. The call fills x and y through a pointer to x, relying on the components
        // lying next to each other.
        glm::vec2 v;
        if (!readFloats(j, c, &v.x, 2, "a 2-vector [x, y]")) return {};
        return [v](glm::vec2& f, BuildContext&) { f = v; };
    }
};

template <> struct Codec<glm::vec3> {
    static Store<glm::vec3> parse(const json& j, ParseContext& c) {
        glm::vec3 v;
        if (!readFloats(j, c, &v.x, 3, "a 3-vector [x, y, z]")) return {};
        return [v](glm::vec3& f, BuildContext&) { f = v; };
    }
};

bool readColor(const json& j, ParseContext& c, Color& out);

template <> struct Codec<Color> {
    static Store<Color> parse(const json& j, ParseContext& c) {
        Color v;
        if (!readColor(j, c, v)) return {};
        return [v](Color& f, BuildContext&) { f = v; };
    }
};

// Maps a name to its position in the GETAWAY_ENUM list. With the names "First", "Second", "Third",
// the text "Second" matches at i = 1 and the store writes E(1). The list must therefore follow the
// enumerators' order, and they must count up from 0 without gaps. Matching is exact, including
// case.
template <class E> struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(EnumNames<E>::defined, "declare the enumeration's names with GETAWAY_ENUM");
    static Store<E> parse(const json& j, ParseContext& c) {
        if (!j.is_string()) return typeError<E>(c, "the name of a value", j);
        const auto& names = EnumNames<E>::names;
        const std::string s = j.get<std::string>();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (s == names[i]) return [i](E& f, BuildContext&) { f = E(int(i)); };
        std::string all;
        // The separator is left out while the text is still empty, which gives "First, Second"
        // with no leading comma.
        for (auto* n : names) all += std::string(all.empty() ? "" : ", ") + n;
        c.error("unknown value \"" + s + "\" (one of: " + all + ")");
        return {};
    }
};

// Parses the elements into one Store apiece and replays them in order at build time. A single bad
// element rejects the whole list, while an empty list is valid and leaves the field empty.
template <class T> struct Codec<std::vector<T>> {
    static Store<std::vector<T>> parse(const json& j, ParseContext& c) {
        if (!j.is_array()) return typeError<std::vector<T>>(c, "a list", j);
        std::vector<Store<T>> items;
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ParseContext::Segment s(c, std::to_string(i));
            // The element is parsed before ok is looked at, so the loop goes on after a fault and
            // one load reports the faults of later elements too.
            items.push_back(Codec<T>::parse(j[i], c));
            ok = ok && bool(items.back());
        }
        if (!ok) return {};
        return [items](std::vector<T>& f, BuildContext& b) {
            // Clearing first makes resize create fresh elements, so nothing from the field's
            // earlier contents remains. The full size is set before any item is stored because a
            // reference store keeps the address of its element, and growing the vector in between
            // could move it.
            f.clear();
            f.resize(items.size());
            for (std::size_t i = 0; i < items.size(); ++i) items[i](f[i], b);
        };
    }
};

// {"ref": "path/to/object"} or null. The target must exist and, for a component reference, carry
// a component of that type.
bool readRefPath(const json& j, ParseContext& c, std::string& path, bool& isNull);

// Checks the target twice over: parse looks it up among the blueprints, so a bad path is reported
// at load, and the store finds the real object during the build. The lookup is deferred because
// the target may not have been built when this field is filled.
template <class T> struct Codec<Ref<T>> {
    static Store<Ref<T>> parse(const json& j, ParseContext& c) {
        std::string path;
        bool isNull = false;
        if (!readRefPath(j, c, path, isNull)) return {};
        if (isNull) return [](Ref<T>& f, BuildContext&) { f.reset(); };
        std::string reason;
        const ObjectBlueprint* target = c.resolve(path, reason);
        if (!target) {
            c.error(reason);
            return {};
        }
        if constexpr (std::is_base_of_v<Component, T>) {
            bool found = false;
            // The cast is tried on the prototype of a listed component type, so a component
            // derived from T also satisfies the field. The null test must come first, because an
            // entry of unknown type has no prototype to ask.
            for (const auto& cs : target->components)   // an unknown type is reported where it is listed
                found = found || (cs.type && dynamic_cast<const T*>(&cs.type->prototype()) != nullptr);
            if (!found) {
                c.error("\"" + path + "\" has no component of the type this field needs");
                return {};
            }
        }
        // The level is read while the ParseContext is still at this field and is carried along,
        // since find needs it together with the path.
        const int level = c.refLevel();
        return [path, level](Ref<T>& f, BuildContext& b) {
            // The deferred call writes through this address, so the Ref must stay where it is
            // until the queue has run.
            Ref<T>* slot = &f;
            // The scopes are taken now, while this field is being filled, because the context that
            // later runs the queue may stand at a different place in the build.
            b.defer([slot, path, level, scopes = b.scopes()](BuildContext& bb) {
                GameObject* o = bb.find(scopes, path, level);
                // An object that cannot be found leaves the reference empty rather than stopping
                // the build.
                if (!o) return slot->reset();
                if constexpr (std::is_same_v<T, GameObject>) slot->reset(o);
                else if constexpr (std::is_same_v<T, Transform>) slot->reset(&o->transform());
                else slot->reset(o->getComponent<T>());
            });
        };
    }
};

template <> struct Codec<TemplateRef> {
    static Store<TemplateRef> parse(const json& j, ParseContext& c);
};

template <> struct Codec<SceneEvent> {
    static Store<SceneEvent> parse(const json& j, ParseContext& c);
};

namespace reflect {
template <> struct IsRanged<glm::vec2> : std::true_type {};
template <> struct IsRanged<glm::vec3> : std::true_type {};
} // namespace reflect

// Runs a field's own check and range, if it has them, on a value of the right type; false after
// reporting why.
bool passes(reflect::FieldCheck check, const reflect::Range& range, const std::string& name, const json& j, ParseContext& c);

// Hides the member's type behind a function, so that fields of different types fit in one vector.
// The name is the JSON key that selects the field.
template <class R> struct RecordField {
    std::string name;
    std::function<std::function<void(R&, BuildContext&)>(const json&, ParseContext&)> parse;
};

// Turns a described member into a parser for the whole record. For field("a", &R::a) with an int
// member and the value 5, Codec<int> yields a store that writes 5, and the wrapper aims it at r.a.
template <class R, class M> RecordField<R> recordField(const reflect::MemberField<R, M>& f) {
    auto member = f.member;
    return {f.name, [member, check = f.check, range = f.range, name = std::string(f.name)](const json& j, ParseContext& c) -> Store<R> {
                auto store = Codec<M>::parse(j, c);
                // The order matters: passes expects JSON of the right type, which is known only
                // once the codec has accepted it.
                if (!store || !passes(check, range, name, j, c)) return {};
                return [member, store](R& r, BuildContext& b) { store(r.*member, b); };
            }};
}

template <class R, class... F> std::vector<RecordField<R>> recordFields(const F&... f) {
    return {recordField<R>(f)...};
}

std::string unknownKeyMessage(const std::string& key, const std::vector<std::string>& known);

// Matches the object's keys against the declared fields. Missing keys are no error, so {} is valid
// and gives a default record, but an unknown key rejects the record.
template <class R> struct Codec<R, std::enable_if_t<RecordInfo<R>::defined>> {
    static Store<R> parse(const json& j, ParseContext& c) {
        if (!j.is_object()) return typeError<R>(c, "a record (an object)", j);
        const auto& fields = RecordInfo<R>::fields();
        std::vector<Store<R>> stores;
        bool ok = true;
        for (const auto& [key, value] : j.items()) {
            ParseContext::Segment s(c, key);
            const RecordField<R>* f = nullptr;
            for (const auto& rf : fields)
                if (rf.name == key) f = &rf;
            if (!f) {
                std::vector<std::string> names;
                for (const auto& rf : fields) names.push_back(rf.name);
                c.error(unknownKeyMessage(key, names));
                ok = false;
                // Going on to the next key lets the remaining values be checked and reported in
                // the same load, although the record is already rejected.
                continue;
            }
            stores.push_back(f->parse(value, c));
            ok = ok && bool(stores.back());
        }
        if (!ok) return {};
        return [stores](R& r, BuildContext& b) {
            // Members absent from the JSON get the defaults of R, whatever the field held before.
            // This must precede the stores, or it would wipe what they wrote.
            r = R{};
            for (const auto& s : stores) s(r, b);
        };
    }
};

// Registration of component types: GETAWAY_COMPONENT(Type, field(...), op(...), ...).
namespace detail {

// Left undefined for other signatures, so an operation with two or more parameters does not
// compile.
template <class F> struct OpTraits;
template <class R> struct OpTraits<R()> {
    static constexpr ArgKind kind = ArgKind::None;
};
template <class R, class A> struct OpTraits<R(A)> {
    using Arg = std::remove_cvref_t<A>;
    // The parameter type is compared without const and reference, so const std::string& counts as
    // Text. There are no conversions: a double parameter matches nothing and trips the assertion
    // below.
    static constexpr ArgKind kind = std::is_same_v<Arg, GameObject*> ? ArgKind::Object
                                    : std::is_same_v<Arg, int>         ? ArgKind::Int
                                    : std::is_same_v<Arg, float>       ? ArgKind::Float
                                    : std::is_same_v<Arg, bool>        ? ArgKind::Bool
                                    : std::is_same_v<Arg, std::string> ? ArgKind::Text
                                                                       : ArgKind::None;
    static_assert(kind != ArgKind::None, "an operation takes nothing or one object, int, float, bool or text");
};

// Adds a plain data member to the type's field list. C is the class that declares the member and
// may be a base of T, so inherited members can be registered too.
template <class T, class C, class M> void addMember(TypeInfo& t, const reflect::MemberField<C, M>& f) {
    static_assert(std::is_base_of_v<C, T>, "a field of another class");
    auto member = f.member;
    t.fields.push_back({f.name, [member, check = f.check, range = f.range, name = std::string(f.name)](const json& j, ParseContext& c) -> Applier {
                            auto store = Codec<M>::parse(j, c);
                            if (!store || !passes(check, range, name, j, c)) return {};
                            return [member, store](Component& comp, BuildContext& b) {
                                // The cast is unchecked, so an Applier may be run only on a
                                // component that is a T.
                                store(static_cast<T&>(comp).*member, b);
                            };
                        }});
}

// Serves fields that are written by calling a function. The codec is chosen from the parameter
// type without const and reference: a setter taking const std::string& is read with
// Codec<std::string>.
template <class T, class C, class A> void addMember(TypeInfo& t, const reflect::SetterField<C, A>& f) {
    static_assert(std::is_base_of_v<C, T>, "a field of another class");
    using M = std::remove_cvref_t<A>;
    auto set = f.set;
    t.fields.push_back({f.name, [set, check = f.check, range = f.range, name = std::string(f.name)](const json& j, ParseContext& c) -> Applier {
                            auto store = Codec<M>::parse(j, c);
                            if (!store || !passes(check, range, name, j, c)) return {};
                            return [set, store](Component& comp, BuildContext& b) {
                                M value{};
                                store(value, b);
                                (static_cast<T&>(comp).*set)(value);
                            };
                        }});
}

// Wraps a member function in a call of uniform shape. The recorded kind tells the caller which
// member of OpArg to fill, and the wrapper reads only that one: for void(int) the kind is Int and
// a.i is passed on.
template <class T, class C, class F> void addMember(TypeInfo& t, const reflect::MemberOp<C, F>& o) {
    static_assert(std::is_base_of_v<C, T>, "an operation of another class");
    auto fn = o.fn;
    OpInfo info;
    info.name = o.name;
    info.arg = OpTraits<F>::kind;
    info.call = [fn](Component& comp, const OpArg& a) {
        T& self = static_cast<T&>(comp);
        // The choice is made at compile time because only one of these calls is well formed for a
        // given signature.
        if constexpr (OpTraits<F>::kind == ArgKind::None) (self.*fn)();
        else {
            using Arg = typename OpTraits<F>::Arg;
            if constexpr (std::is_same_v<Arg, GameObject*>) (self.*fn)(a.object);
            else if constexpr (std::is_same_v<Arg, int>) (self.*fn)(a.i);
            else if constexpr (std::is_same_v<Arg, float>) (self.*fn)(a.f);
            else if constexpr (std::is_same_v<Arg, bool>) (self.*fn)(a.b);
            else (self.*fn)(a.text);
        }
    };
    t.ops.push_back(std::move(info));
}

} // namespace detail

// Creates the registry entry for T and fills it in. T needs a default constructor for make, and
// isInstance also accepts types derived from T. The fold runs from left to right, so fields and
// operations are listed as written. Callers keep the returned reference, so the entry must not
// move in the registry.
template <class T, class... Members> const TypeInfo& registerComponentType(const char* name, const Members&... members) {
    static_assert(std::is_base_of_v<Component, T>, "a component type derives from eng::Component");
    TypeInfo& t = TypeRegistry::get().add(name);
    t.make = [] { return std::unique_ptr<Component>(new T()); };
    t.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    (detail::addMember<T>(t, members), ...);
    return t;
}

} // namespace eng

// Pasting takes two steps because ## does not expand its operands. The outer macro first turns
// __LINE__ into a number, say 42, and the inner one then forms getaway_type_42.
#define GETAWAY_CONCAT_(a, b) a##b
#define GETAWAY_CONCAT(a, b) GETAWAY_CONCAT_(a, b)

// Registers a component type under its C++ name (for a type in a namespace: GETAWAY_COMPONENT_NAMED).
#define GETAWAY_COMPONENT(T, ...) GETAWAY_COMPONENT_NAMED(T, #T __VA_OPT__(, ) __VA_ARGS__)
// The lambda runs when the enclosing source file's static variables are initialised, which
// registers the type without an explicit call. The using directive inside it lets members be
// written as field(...) and op(...) without leaking those names. In a header, it would run again
// for each source file that includes it.
#define GETAWAY_COMPONENT_NAMED(T, NAME, ...)                                                        \
    [[maybe_unused]] static const ::eng::TypeInfo& GETAWAY_CONCAT(getaway_type_, __LINE__) =         \
        []() -> const ::eng::TypeInfo& {                                                             \
        using namespace ::eng::reflect;                                                              \
        return ::eng::registerComponentType<T>(NAME __VA_OPT__(, ) __VA_ARGS__);                     \
    }()

// Use it at global scope, before any field of type E is registered. The array's size is deduced
// from the arguments, so at least one name is required.
#define GETAWAY_ENUM(E, ...)                                                \
    template <> struct eng::EnumNames<E> {                                  \
        static constexpr bool defined = true;                               \
        static constexpr std::array names{__VA_ARGS__};                     \
    }

// The table is a local static, built on first use, so it is ready even when asked for during the
// initialisation of other static variables.
#define GETAWAY_RECORD(R, ...)                                                              \
    template <> struct eng::RecordInfo<R> {                                                 \
        static constexpr bool defined = true;                                               \
        static const std::vector<::eng::RecordField<R>>& fields() {                         \
            using namespace ::eng::reflect;                                                 \
            static const std::vector<::eng::RecordField<R>> f =                             \
                ::eng::recordFields<R>(__VA_ARGS__);                                        \
            return f;                                                                       \
        }                                                                                   \
    }
