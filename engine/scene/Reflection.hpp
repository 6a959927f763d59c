#pragma once
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class BuildContext;
class Component;
class GameObject;
class ParseContext;

// What a scene event passes to an operation: nothing, or one object, int, float, bool or text.
enum class ArgKind { None, Object, Int, Float, Bool, Text };
const char* argKindName(ArgKind k);

struct OpArg {
    ArgKind kind = ArgKind::None;
    GameObject* object = nullptr;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string text;
};

// Turns a parsed field value into a store into one component at build time. Empty on a parse error.
using Applier = std::function<void(Component&, BuildContext&)>;

struct FieldInfo {
    std::string name;
    std::function<Applier(const nlohmann::json&, ParseContext&)> parse;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
};

// Everything the level data and scene events know of one component type.
struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    std::function<bool(const Component&)> isInstance;   // is the given component of this type (or derived)?
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    // A default-made instance, for checks such as "is a component of this type a Collider?".
    const Component& prototype() const;

private:
    mutable std::unique_ptr<Component> prototype_;
};

// All component types, by scene name. Filled before main by the registration macros.
class TypeRegistry {
public:
    static TypeRegistry& get();
    const TypeInfo* find(std::string_view name) const;
    TypeInfo& add(std::string name);
    std::vector<std::string> names() const;

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

namespace reflect {

// A field's own rule beyond its type: the reason a JSON value of the right type is still refused,
// or "" when it is taken.
using FieldCheck = std::string (*)(const nlohmann::json&);

// The values a number field can work with, both ends included; on a vector or a list, every number
// in it. A value outside is refused when the level data loads, so that a zero cell size or a negative
// radius stops the program with its place named instead of leaving a level without ground. Ends are
// compared as floats, which is what a float field keeps of the number written.
struct Range {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    bool any() const { return lo == -std::numeric_limits<double>::infinity() && hi == std::numeric_limits<double>::infinity(); }
};
constexpr Range range(double lo, double hi) { return {lo, hi}; }

// The field types a range can be put on: numbers and what is made of them alone.
template <class M> struct IsRanged : std::false_type {};
template <> struct IsRanged<int> : std::true_type {};
template <> struct IsRanged<float> : std::true_type {};
template <class M> struct IsRanged<std::vector<M>> : IsRanged<M> {};

template <class C, class M> struct MemberField {
    const char* name;
    M C::*member;
    FieldCheck check = nullptr;
    Range range{};
};
// A field stored through its setter, for a class that must hear of every change of it. `A` is the
// setter's parameter: the value or a const reference to it.
template <class C, class A> struct SetterField {
    const char* name;
    void (C::*set)(A);
    FieldCheck check = nullptr;
    Range range{};
};
template <class C, class F> struct MemberOp {
    const char* name;
    F C::*fn;
};
template <class C, class M> constexpr MemberField<C, M> field(const char* name, M C::*member) { return {name, member}; }
template <class C, class M> constexpr MemberField<C, M> field(const char* name, M C::*member, FieldCheck check) {
    return {name, member, check};
}
template <class C, class M> constexpr MemberField<C, M> field(const char* name, M C::*member, Range r) {
    static_assert(IsRanged<M>::value, "a range belongs on a number field (int, float, a vector or list of them)");
    return {name, member, nullptr, r};
}
template <class C, class A> constexpr SetterField<C, A> property(const char* name, void (C::*set)(A)) {
    return {name, set};
}
template <class C, class A> constexpr SetterField<C, A> property(const char* name, void (C::*set)(A), Range r) {
    static_assert(IsRanged<std::remove_cvref_t<A>>::value,
                  "a range belongs on a number field (int, float, a vector or list of them)");
    return {name, set, nullptr, r};
}
template <class C, class F> constexpr MemberOp<C, F> op(const char* name, F C::*fn) { return {name, fn}; }

} // namespace reflect
} // namespace eng
