/*
 * Looks up component types by scene name, and their fields and operations by name, with linear
 * searches that give null for an unknown name. The registration macros fill the one shared
 * registry through add().
 */
#include "engine/scene/Reflection.hpp"

#include <algorithm>

#include "engine/scene/Component.hpp"

namespace eng {

const char* argKindName(ArgKind k) {
    switch (k) {
    case ArgKind::None: return "nothing";
    case ArgKind::Object: return "an object";
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Text: return "a text";
    }
    // Reached only by a value outside the enum.
    return "?";
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

const Component& TypeInfo::prototype() const {
    // Built on the first request and then kept, so types never asked about make no instance.
    if (!prototype_) prototype_ = make();
    return *prototype_;
}

TypeRegistry& TypeRegistry::get() {
    // Built on first use, so registrations running before main find it whatever their order.
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

TypeInfo& TypeRegistry::add(std::string name) {
    // Held by pointer, so the returned reference stays valid as the vector grows.
    types_.push_back(std::make_unique<TypeInfo>());
    types_.back()->name = std::move(name);
    return *types_.back();
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& t : types_) out.push_back(t->name);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace eng
